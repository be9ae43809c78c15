#pragma once
#include "platform/D3DFontOS.h"

// The font a row of the font table owns. Its bitmap pages belong to it alone and go with it.
class CD3DFont final : public CD3DFontOS {
public:
    using CD3DFontOS::CD3DFontOS;
};
