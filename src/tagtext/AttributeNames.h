// The attribute names of tagged text, one table per converter generation,
// each name an automation string made once per process (SharedBStrConstant).
#pragma once

#include "tagtext/SharedBStrConstant.h"

namespace ZKR {

struct AttributeNames {
    SharedBStrConstant name;
    SharedBStrConstant style;
    SharedBStrConstant named_instance;
    SharedBStrConstant size;
    SharedBStrConstant scale;
    SharedBStrConstant red;
    SharedBStrConstant green;
    SharedBStrConstant blue;
    SharedBStrConstant alpha;
    SharedBStrConstant cyan;
    SharedBStrConstant magenta;
    SharedBStrConstant yellow;
    SharedBStrConstant black;
    SharedBStrConstant spotname;
    SharedBStrConstant tint;
    SharedBStrConstant width;
    SharedBStrConstant spacing;
    SharedBStrConstant leading;
    SharedBStrConstant leading_type;
    SharedBStrConstant horizontal;
    SharedBStrConstant outline_red;
    SharedBStrConstant outline_green;
    SharedBStrConstant outline_blue;
    SharedBStrConstant outline_cyan;
    SharedBStrConstant outline_magenta;
    SharedBStrConstant outline_yellow;
    SharedBStrConstant outline_black;
    SharedBStrConstant outline_alpha;
    SharedBStrConstant padding;
    SharedBStrConstant position;
    SharedBStrConstant h_align;
    SharedBStrConstant v_align;
    SharedBStrConstant x_offset;
    SharedBStrConstant y_offset;
    SharedBStrConstant split_offset;
    SharedBStrConstant boxed;
    SharedBStrConstant url;
    SharedBStrConstant type;
    SharedBStrConstant bullet;
};

// The first generation's table.
extern AttributeNames g_attributeNames;

}  // namespace ZKR

namespace ZKR2 {

// The second generation's table.
extern ZKR::AttributeNames g_attributeNames;

}  // namespace ZKR2
