// A host array written as lines of text, so that a fuzz target's input decides a whole array:
// kinds, dimensions, field names and field values, nested structs included. One array per line, a
// struct's values on the lines after it:
//   s TEXT           a char array of TEXT, the rest of the line (8-bit text, read as UTF-8)
//   d NUMBER         a double scalar (strtod: "nan", "inf", "1e300" and the like)
//   D M N            an M x N double array of zeros
//   l 0|1            a logical scalar
//   S M N K A,B,...  an M x N struct of K fields named A, B, ...; its values follow, element by
//                    element and field by field, one array each
//   anything else    no array (an unset field); so is every value past the end of the input
// Dimensions are decimal and stop growing at the size range; K may be negative. The host is asked
// for every shape whose value count does not fit in memory's range (it must refuse those) and for
// every shape within a small budget of values, empty ones included; a shape between the two would
// take real memory and gives no array.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vq/array.hpp"

namespace zqk::blkmap::fuzz {

class ArrayText {
public:
    explicit ArrayText(const std::string& text);

    // The next array of the text; empty when the text is used up or the line names none.
    matrix::unique_array next();

private:
    bool nextLine(std::string& line);
    matrix::unique_array read(int depth);
    matrix::unique_array readStruct(const std::string& spec, int depth);

    std::vector<std::string> lines_;
    std::size_t at_ = 0;
    std::size_t valuesLeft_;
};

}  // namespace zqk::blkmap::fuzz
