#pragma once
// HTML's character references as the HTML standard lists them (generated table).

namespace ts::html_entities {

struct Entity {
    const char* name;   // without "&"; with its ";" where the standard lists it so
    const char* value;  // UTF-8
};
struct Replacement {
    char32_t number;
    char32_t character;
};

extern const Entity kNamed[];
extern const int kNamedCount;
// Numeric references read as another character (the Windows-1252 range, NUL, CR).
extern const Replacement kNumeric[];
extern const int kNumericCount;
// Numeric references that stand for nothing.
extern const char32_t kDropped[];
extern const int kDroppedCount;

}  // namespace ts::html_entities
