// Host arrays: struct, char, double and logical arrays handed around as wqArray_tag*.
//
// Ownership: every creating call answers a new array that the caller owns and destroys with
// wqDestroyArray. A struct array owns the values of its fields; wqSetFieldByNumber hands a value
// over to it.
//
// Text: char arrays hold UTF-16 text. 8-bit text going in (wqCreateString, matrix::create from
// char) is read as UTF-8, and the 8-bit form coming out (wqArrayToString) is UTF-8, so a text
// survives the trip 8-bit -> array -> UTF-16 -> 8-bit. A char array made from 8-bit text has as
// many columns as its UTF-16 form has code units, which equals the byte length for ASCII text.
//
// Failure: a creating call that the host cannot satisfy answers null. Tests provoke this with
// vqhost::failArrayCreationAfter (from a chosen creation on) or vqhost::failArrayCreationOnceAfter
// (at one chosen creation only).
//
// Every query accepts null and answers the "nothing" value of its kind (0, null, empty text).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct wqArray_tag {
    enum class Kind { Struct, Char, Double, Logical };

    Kind kind = Kind::Double;
    std::size_t m = 0;
    std::size_t n = 0;

    // Struct arrays: the field names, and m * n * fieldNames.size() values, element by element
    // (the values of element i are at [i * nfields, (i + 1) * nfields)). An unset field is null.
    std::vector<std::string> fieldNames;
    std::vector<std::unique_ptr<wqArray_tag>> fieldValues;

    // Char arrays: the text, and its 8-bit form, made together so the 8-bit pointer handed out
    // stays valid for the array's whole life.
    std::u16string text;
    std::string text8;

    // Double arrays: m * n real values.
    std::vector<double> real;

    // Logical scalars.
    bool logical = false;

    // Construction and destruction keep vqhost::liveArrayCount. Make arrays through the
    // functions below (they honour the creation-failure switch) and copy them with
    // wqDuplicateArray.
    wqArray_tag();
    ~wqArray_tag();
    wqArray_tag(const wqArray_tag&) = delete;
    wqArray_tag& operator=(const wqArray_tag&) = delete;
};

std::size_t wqGetM(const wqArray_tag* a);
std::size_t wqGetN(const wqArray_tag* a);

bool wqIsChar(const wqArray_tag* a);
bool wqIsStruct(const wqArray_tag* a);
bool wqIsDouble(const wqArray_tag* a);
bool wqIsLogical(const wqArray_tag* a);

// Struct fields, by element index (0 .. m*n-1) and field position (0 .. nfields-1).
int wqGetNumberOfFields(const wqArray_tag* a);
// Null when a is not a struct array or field is out of range.
const char* wqGetFieldNameByNumber(const wqArray_tag* a, int field);
// The field's array, still owned by the struct; null when a is not a struct array, index or field
// is out of range (index against the values the struct holds), or the field was never set.
wqArray_tag* wqGetFieldByNumber(const wqArray_tag* a, std::size_t index, int field);
// The struct takes over value and destroys the field's earlier value. value may be null, which
// empties the field. When a is not a struct array or index or field is out of range, value is
// destroyed, since the caller gave it up either way.
void wqSetFieldByNumber(wqArray_tag* a, std::size_t index, int field, wqArray_tag* value);

// The 8-bit (UTF-8) text of a char array, owned by the array and valid until it is destroyed;
// null when a is not a char array.
const char* wqArrayToString(const wqArray_tag* a);
// The UTF-16 text of a char array; empty for anything else.
std::u16string vqsvGetUStringFromWqArray(const wqArray_tag* a);

// The first element of a double array (NaN passes through unchanged), 0 or 1 for a logical
// scalar; 0 for an empty double array and for anything else.
double wqGetScalar(const wqArray_tag* a);
// The real data of a double array, m * n elements; null for any other array.
double* wqGetPr(wqArray_tag* a);
const double* wqGetPr(const wqArray_tag* a);

wqArray_tag* wqCreateDoubleScalar(double value);
// A 1 x len char array; null text gives the empty (1 x 0) array.
wqArray_tag* wqCreateString(const char* text);
wqArray_tag* wqCreateLogicalScalar(bool value);
// A deep copy, field values included; null for null or when any part cannot be created.
wqArray_tag* wqDuplicateArray(const wqArray_tag* a);
// Destroys the array and, for a struct array, its field values. Null is ignored.
void wqDestroyArray(wqArray_tag* a);

namespace vqu {
struct WqArrayUtil {
    // A new m x n struct array with nfields fields, all unset. Null when nfields is negative,
    // fieldNames is null while nfields > 0, or the array cannot be created (m * n * nfields values
    // the memory cannot hold, a product past the size range among them); it never throws.
    static wqArray_tag* SafeCreateStructMatrix(std::size_t m, std::size_t n, int nfields,
                                               const char* const* fieldNames);
};
}  // namespace vqu

namespace matrix {

// A new 1 x len char array of the first len characters of text (8-bit text read as UTF-8). Null
// text is taken as the empty text. The std::string forms never read past the string's end.
wqArray_tag* create(const char* text, std::size_t len);
wqArray_tag* create(const std::string& text, std::size_t len);
wqArray_tag* create(const char16_t* text, std::size_t len);
wqArray_tag* create(const std::u16string& text, std::size_t len);

namespace detail {
// Only real double arrays are made; the other values answer null.
enum class ClassID { Double, Single, Logical, Char, Struct };
enum class Complexity { Real, Complex };
// A new zero-filled m x n array; null when m * n values cannot be held.
wqArray_tag* do_create_numeric(std::size_t m, std::size_t n, ClassID cls, Complexity cx);
}  // namespace detail

// Owns one host array (or none) and destroys it when it goes or is replaced. Move-only.
class unique_array {
public:
    unique_array() noexcept = default;
    explicit unique_array(wqArray_tag* a) noexcept : a_(a) {}
    unique_array(unique_array&& other) noexcept : a_(other.release()) {}
    unique_array& operator=(unique_array&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    unique_array(const unique_array&) = delete;
    unique_array& operator=(const unique_array&) = delete;
    ~unique_array() { wqDestroyArray(a_); }

    wqArray_tag* get() const noexcept { return a_; }
    explicit operator bool() const noexcept { return a_ != nullptr; }
    // Gives the array up to the caller.
    wqArray_tag* release() noexcept {
        wqArray_tag* a = a_;
        a_ = nullptr;
        return a;
    }
    // Destroys the held array (unless it is p itself) and holds p.
    void reset(wqArray_tag* p = nullptr) noexcept {
        if (p == a_) return;
        wqArray_tag* old = a_;
        a_ = p;
        wqDestroyArray(old);
    }
    // For calls that answer an array through a wqArray_tag** output: destroys the held array
    // and answers the address of the now-null slot, which the call may fill.
    wqArray_tag** out() noexcept {
        reset();
        return &a_;
    }

private:
    wqArray_tag* a_ = nullptr;
};

// Takes the raw array over into a holder.
unique_array from_tabulon(wqArray_tag* a);

}  // namespace matrix

// The stand-in's own test surface.
namespace vqhost {
// Arrays created (by any path: the create calls, duplicates, and the field values among them)
// and not yet destroyed.
long liveArrayCount();
// After n more successful creations, every creation answers null until cleared. n = 0 makes the
// very next creation fail (a negative n counts as 0). A duplicate counts each array it makes, so
// does a failed one up to its failure.
void failArrayCreationAfter(int n);
// After n more creations (those that fail included), the next one answers null, once; later
// creations succeed again. n = 0 makes the very next creation fail (a negative n counts as 0).
// Calling it again re-arms it with the new n.
void failArrayCreationOnceAfter(int n);
// Turns both switches off.
void clearArrayCreationFailure();
}  // namespace vqhost
