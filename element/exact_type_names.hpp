// The name parsers of block_classification.hpp compare C strings, so a text that holds a NUL would
// match the name before it. Texts read with their length go through these instead: such a text
// equals none of the names.
#pragma once

#include <string>

#include "zqk/blkmap/block_classification.hpp"

namespace zqk::blkmap::sharedutils {

inline ElementType elementTypeOfText(const std::string& text) {
    return text.find('\0') == std::string::npos ? getElementType(text.c_str()) : ElementTypeUnknown;
}

inline StateActivityType stateActivityTypeOfText(const std::string& text) {
    return text.find('\0') == std::string::npos ? getStateActivityType(text.c_str()) : StateActivityUnknown;
}

}  // namespace zqk::blkmap::sharedutils
