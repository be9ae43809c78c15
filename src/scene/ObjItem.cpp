/*
 * Reads an item sprite's 'ITEM' numbers after the sprite's own data, and puts back the item's
 * plain look each time it is shown.
 */
#include "scene/ObjItem.h"

#include "scene/RecordReader.h"

CObjItem::CObjItem() {
    m_nTag = ObjTag::Item;
}

bool CObjItem::Read(FileStream* stream) {
    bool loaded = CObjSprite::Read(stream);
    RecordReader reader(stream);
    if (!reader.OptionalTag(MakeTag("ITEM")))
        return loaded;
    int16_t count = 0;
    if (!reader.Int16(count))
        return loaded;
    // The first field is always read; reading stops once count fields are in.
    ChunkFieldCount fields(reader, count);
    reader.Int16(m_nMultiPart);
    if (fields.More())
        reader.Int16(m_nSecondValue);
    if (fields.More())
        reader.Int16(m_nAlwaysListed);
    return loaded;
}

void CObjItem::Show() {
    CObj::Show();
    // Showing undoes any earlier tint, scale, turn or fade: white, scale 1, the second rotation's
    // z at 0, fully opaque.
    m_material.diffuse = Color4{1, 1, 1, 1};
    m_vScale[0].x = 1.0f;
    m_vScale[0].y = 1.0f;
    m_vRot[1].z = 0.0f;
    m_nAlpha = 255;
    m_fAlpha = 1.0f;
}
