// A text the operator reads: its words, its colour and whether it is shown.
#pragma once

#include <string>

#include "core/common/rgb.h"

namespace darvent {

struct Caption {
    std::string text;
    Rgb color = colors::kWhite;
    bool visible = true;
    friend bool operator==(const Caption&, const Caption&) = default;
};

} // namespace darvent
