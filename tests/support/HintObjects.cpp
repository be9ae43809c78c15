/*
 * Writes particle-system object files for one picture in two settings, one continuous and one a
 * single burst.
 */
#include "support/HintObjects.h"

#include "support/ObjectWriter.h"

namespace {

std::vector<uint8_t> Particles(const char* picture, bool burst) {
    ObjectRecord record;
    record.name = picture;
    ParticleChunk system;
    system.prewarm = 0;
    // The burst emits for 0.1 s and then rests for 100 s, and its particles live 0.2 s. The other
    // setting keeps the chunk's defaults, apart from having no prewarm.
    if (burst) {
        system.cycling = 1;
        system.onTime = 0.1f;
        system.offTime = 100;
        system.life = 0.2f;
    }
    return ObjectWriter::Particles(record, system);
}

} // namespace

std::vector<uint8_t> HintSparkle(const char* picture) {
    return Particles(picture, false);
}

std::vector<uint8_t> GlintTwinkle(const char* picture) {
    return Particles(picture, true);
}
