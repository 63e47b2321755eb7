#include "vq/array.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <new>

#include "vq/string.hpp"

namespace {

std::atomic<long> g_liveArrays{0};

// Creations still allowed before the failure switch trips; negative while the switch is off.
std::atomic<long> g_creationBudget{-1};

// Creations still to be asked for before the single failure; negative while that switch is off.
std::atomic<long> g_creationsBeforeSingleFailure{-1};

// Counts one creation asked for against the single-failure switch; true for the one that fails,
// which also turns the switch off.
bool singleFailureDue() {
    long before = g_creationsBeforeSingleFailure.load();
    while (before >= 0) {
        if (g_creationsBeforeSingleFailure.compare_exchange_weak(before, before - 1)) return before == 0;
    }
    return false;
}

// Takes one creation from the budget; false once the budget is spent.
bool takeCreation() {
    if (singleFailureDue()) return false;
    long budget = g_creationBudget.load();
    while (budget >= 0) {
        if (budget == 0) return false;
        if (g_creationBudget.compare_exchange_weak(budget, budget - 1)) return true;
    }
    return true;
}

wqArray_tag* newArray(wqArray_tag::Kind kind, std::size_t m, std::size_t n) {
    if (!takeCreation()) return nullptr;
    auto* a = new (std::nothrow) wqArray_tag();
    if (!a) return nullptr;
    a->kind = kind;
    a->m = m;
    a->n = n;
    return a;
}

wqArray_tag* newCharArray(std::u16string text) {
    wqArray_tag* a = newArray(wqArray_tag::Kind::Char, 1, text.size());
    if (!a) return nullptr;
    a->text8 = xqs::string::cvt_ustring_string(text, false);
    a->text = std::move(text);
    return a;
}

bool isKind(const wqArray_tag* a, wqArray_tag::Kind kind) { return a && a->kind == kind; }

// a * b, or false when the product does not fit in a size.
bool multiplyWithin(std::size_t a, std::size_t b, std::size_t& product) {
    if (b != 0 && a > std::numeric_limits<std::size_t>::max() / b) return false;
    product = a * b;
    return true;
}

// The slot of (index, field) in a struct array, or null when either is out of range. The index is
// checked against the values the array holds, not against its dimensions, so no shape can reach
// past them.
std::unique_ptr<wqArray_tag>* fieldSlot(const wqArray_tag* a, std::size_t index, int field) {
    if (!isKind(a, wqArray_tag::Kind::Struct) || field < 0) return nullptr;
    const std::size_t nfields = a->fieldNames.size();
    const auto f = static_cast<std::size_t>(field);
    // The values belong to the array; constness of the struct does not extend to its fields.
    auto& values = const_cast<wqArray_tag*>(a)->fieldValues;
    if (f >= nfields || index >= values.size() / nfields) return nullptr;
    return &values[index * nfields + f];
}

}  // namespace

wqArray_tag::wqArray_tag() { ++g_liveArrays; }
wqArray_tag::~wqArray_tag() { --g_liveArrays; }

std::size_t wqGetM(const wqArray_tag* a) { return a ? a->m : 0; }
std::size_t wqGetN(const wqArray_tag* a) { return a ? a->n : 0; }

bool wqIsChar(const wqArray_tag* a) { return isKind(a, wqArray_tag::Kind::Char); }
bool wqIsStruct(const wqArray_tag* a) { return isKind(a, wqArray_tag::Kind::Struct); }
bool wqIsDouble(const wqArray_tag* a) { return isKind(a, wqArray_tag::Kind::Double); }
bool wqIsLogical(const wqArray_tag* a) { return isKind(a, wqArray_tag::Kind::Logical); }

int wqGetNumberOfFields(const wqArray_tag* a) {
    return wqIsStruct(a) ? static_cast<int>(a->fieldNames.size()) : 0;
}

const char* wqGetFieldNameByNumber(const wqArray_tag* a, int field) {
    if (!wqIsStruct(a) || field < 0 || static_cast<std::size_t>(field) >= a->fieldNames.size())
        return nullptr;
    return a->fieldNames[static_cast<std::size_t>(field)].c_str();
}

wqArray_tag* wqGetFieldByNumber(const wqArray_tag* a, std::size_t index, int field) {
    auto* slot = fieldSlot(a, index, field);
    return slot ? slot->get() : nullptr;
}

void wqSetFieldByNumber(wqArray_tag* a, std::size_t index, int field, wqArray_tag* value) {
    auto* slot = fieldSlot(a, index, field);
    if (!slot) {
        wqDestroyArray(value);
        return;
    }
    if (slot->get() != value) slot->reset(value);
}

const char* wqArrayToString(const wqArray_tag* a) { return wqIsChar(a) ? a->text8.c_str() : nullptr; }

std::u16string vqsvGetUStringFromWqArray(const wqArray_tag* a) {
    return wqIsChar(a) ? a->text : std::u16string();
}

double wqGetScalar(const wqArray_tag* a) {
    if (wqIsDouble(a)) return a->real.empty() ? 0.0 : a->real.front();
    if (wqIsLogical(a)) return a->logical ? 1.0 : 0.0;
    return 0.0;
}

double* wqGetPr(wqArray_tag* a) { return wqIsDouble(a) ? a->real.data() : nullptr; }
const double* wqGetPr(const wqArray_tag* a) { return wqIsDouble(a) ? a->real.data() : nullptr; }

wqArray_tag* wqCreateDoubleScalar(double value) {
    wqArray_tag* a = newArray(wqArray_tag::Kind::Double, 1, 1);
    if (a) a->real.assign(1, value);
    return a;
}

wqArray_tag* wqCreateString(const char* text) {
    return newCharArray(text ? xqs::string::cvt_string_ustring(text, false) : std::u16string());
}

wqArray_tag* wqCreateLogicalScalar(bool value) {
    wqArray_tag* a = newArray(wqArray_tag::Kind::Logical, 1, 1);
    if (a) a->logical = value;
    return a;
}

wqArray_tag* wqDuplicateArray(const wqArray_tag* a) {
    if (!a) return nullptr;
    matrix::unique_array copy(newArray(a->kind, a->m, a->n));
    if (!copy) return nullptr;
    wqArray_tag* c = copy.get();
    c->fieldNames = a->fieldNames;
    c->text = a->text;
    c->text8 = a->text8;
    c->real = a->real;
    c->logical = a->logical;
    c->fieldValues.resize(a->fieldValues.size());
    for (std::size_t i = 0; i < a->fieldValues.size(); ++i) {
        if (!a->fieldValues[i]) continue;
        c->fieldValues[i].reset(wqDuplicateArray(a->fieldValues[i].get()));
        if (!c->fieldValues[i]) return nullptr;
    }
    return copy.release();
}

void wqDestroyArray(wqArray_tag* a) { delete a; }

namespace vqu {

wqArray_tag* WqArrayUtil::SafeCreateStructMatrix(std::size_t m, std::size_t n, int nfields,
                                                 const char* const* fieldNames) {
    if (nfields < 0 || (nfields > 0 && !fieldNames)) return nullptr;
    // A shape whose value count does not fit is one the host has no memory for.
    std::size_t elements = 0, values = 0;
    if (!multiplyWithin(m, n, elements) ||
        !multiplyWithin(elements, static_cast<std::size_t>(nfields), values) ||
        values > std::vector<std::unique_ptr<wqArray_tag>>().max_size())
        return nullptr;
    try {
        matrix::unique_array a(newArray(wqArray_tag::Kind::Struct, m, n));
        if (!a) return nullptr;
        for (int f = 0; f < nfields; ++f)
            a.get()->fieldNames.emplace_back(fieldNames[f] ? fieldNames[f] : "");
        a.get()->fieldValues.resize(values);
        return a.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace vqu

namespace matrix {

wqArray_tag* create(const char* text, std::size_t len) {
    if (!text) return newCharArray(std::u16string());
    return newCharArray(xqs::string::cvt_string_ustring(std::string(text, len), false));
}

wqArray_tag* create(const std::string& text, std::size_t len) {
    return create(text.data(), std::min(len, text.size()));
}

wqArray_tag* create(const char16_t* text, std::size_t len) {
    return newCharArray(text ? std::u16string(text, len) : std::u16string());
}

wqArray_tag* create(const std::u16string& text, std::size_t len) {
    return create(text.data(), std::min(len, text.size()));
}

namespace detail {

wqArray_tag* do_create_numeric(std::size_t m, std::size_t n, ClassID cls, Complexity cx) {
    if (cls != ClassID::Double || cx != Complexity::Real) return nullptr;
    std::size_t count = 0;
    if (!multiplyWithin(m, n, count) || count > std::vector<double>().max_size()) return nullptr;
    try {
        matrix::unique_array a(newArray(wqArray_tag::Kind::Double, m, n));
        if (a) a.get()->real.assign(count, 0.0);
        return a.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace detail

unique_array from_tabulon(wqArray_tag* a) { return unique_array(a); }

}  // namespace matrix

namespace vqhost {

long liveArrayCount() { return g_liveArrays.load(); }

void failArrayCreationAfter(int n) { g_creationBudget.store(n < 0 ? 0 : n); }

void failArrayCreationOnceAfter(int n) { g_creationsBeforeSingleFailure.store(n < 0 ? 0 : n); }

void clearArrayCreationFailure() {
    g_creationBudget.store(-1);
    g_creationsBeforeSingleFailure.store(-1);
}

}  // namespace vqhost
