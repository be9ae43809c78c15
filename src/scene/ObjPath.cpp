#include "scene/ObjPath.h"

#include "scene/RecordReader.h"

CObjPath::CObjPath() {
    m_nTag = ObjTag::Path;
    m_vPos = Vec3{400, 300, 5000};
}

bool CObjPath::Read(FileStream* stream) {
    CObjSprite::Read(stream);
    RecordReader reader(stream);
    // 'PA7H' with a seven: the tag the files were written with.
    if (!reader.OptionalTag(MakeTag("PA7H")))
        return false;
    int16_t count = 0;
    reader.Int16(count);
    reader.Int16(m_nPathValue); // read whatever the count says
    return true;
}
