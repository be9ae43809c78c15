#pragma once
#include <cstdint>
#include <vector>

// Sets the checksum of each whole Ogg page of bytes, as an encoder would. Mutated pages otherwise fail the
// demultiplexer's checksum nearly always, and the decoders behind it see little but the seeds' pages.
// Pages are found as the demultiplexer finds them: each where the one before ended, or, after bytes that
// are no page, at the next capture pattern "OggS". A page cut short by the end of the input stays as it is.
void SetOggChecksums(std::vector<uint8_t>& bytes);
