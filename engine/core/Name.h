// A name that many objects share: every copy of a unit is called "MobBlue", its body "Body". A Name is one
// pointer to the single stored copy of its text, so it costs 8 bytes instead of a string's 32, copies
// without touching the heap and compares by pointer. It reads as a `const std::string&` wherever one is
// expected. Texts are stored once per distinct text for as long as the program runs: names come from
// scene files and the engine's own code, so there are a few thousand at most.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace ff {

class Name {
public:
    Name() : _text(&Stored({})) {}
    Name(std::string_view text) : _text(&Stored(text)) {}  // NOLINT: implicit, as a string field is assigned
    Name(const std::string& text) : Name(std::string_view(text)) {}  // NOLINT
    Name(const char* text) : Name(std::string_view(text)) {}         // NOLINT

    const std::string& str() const { return *_text; }
    operator const std::string&() const { return *_text; }  // NOLINT: reads as the string it is
    operator std::string_view() const { return *_text; }    // NOLINT
    const char* c_str() const { return _text->c_str(); }
    const char* data() const { return _text->data(); }
    std::size_t size() const { return _text->size(); }
    std::size_t length() const { return _text->size(); }
    bool empty() const { return _text->empty(); }
    std::string_view view() const { return *_text; }

    friend bool operator==(const Name& a, const Name& b) { return a._text == b._text; }
    friend bool operator==(const Name& a, const std::string& b) { return *a._text == b; }
    friend bool operator==(const Name& a, std::string_view b) { return *a._text == b; }
    friend bool operator==(const Name& a, const char* b) { return *a._text == b; }
    friend bool operator<(const Name& a, const Name& b) { return *a._text < *b._text; }

    friend std::string operator+(const Name& a, std::string_view b) { return std::string(a.view()).append(b); }
    friend std::string operator+(const Name& a, const std::string& b) { return *a._text + b; }
    friend std::string operator+(const Name& a, const char* b) { return *a._text + b; }
    friend std::string operator+(const Name& a, char b) { return *a._text + b; }
    friend std::string operator+(std::string_view a, const Name& b) { return std::string(a).append(*b._text); }
    friend std::string operator+(const std::string& a, const Name& b) { return a + *b._text; }
    friend std::string operator+(const char* a, const Name& b) { return a + *b._text; }
    friend std::string operator+(char a, const Name& b) { return a + *b._text; }
    friend std::ostream& operator<<(std::ostream& out, const Name& n) { return out << *n._text; }

private:
    // The one stored copy of `text`.
    static const std::string& Stored(std::string_view text);
    const std::string* _text;
};

}  // namespace ff
