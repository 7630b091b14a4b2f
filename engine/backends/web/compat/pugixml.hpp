#pragma once
// The browser build has no pugixml: this header stands in for <pugixml.hpp> with the small part of
// its API the sprite-sheet reader uses (a read-only element tree: child, next_sibling, name,
// child_value), so the same reader code parses property lists in the browser. Elements, text,
// self-closing tags, comments, processing instructions, a DOCTYPE and the five predefined entities
// are understood; attributes are skipped. Malformed text fails to load with a reason.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pugi {

struct xml_element {
    std::string name;
    std::string text; // the first non-blank text inside, entities decoded
    std::vector<std::unique_ptr<xml_element>> children;
    xml_element* parent = nullptr;
    std::size_t index = 0; // position among the parent's children
};

class xml_node {
public:
    xml_node() = default;
    explicit xml_node(const xml_element* element) : element_(element) {}

    explicit operator bool() const { return element_ != nullptr; }
    bool operator!() const { return element_ == nullptr; }
    const char* name() const { return element_ ? element_->name.c_str() : ""; }
    const char* child_value() const { return element_ ? element_->text.c_str() : ""; }
    xml_node child(const char* name) const;
    xml_node next_sibling() const;
    xml_node next_sibling(const char* name) const;

protected:
    const xml_element* element_ = nullptr;
};

struct xml_parse_result {
    bool ok = false;
    std::string reason;
    explicit operator bool() const { return ok; }
    bool operator!() const { return !ok; }
    const char* description() const { return reason.c_str(); }
};

class xml_document : public xml_node {
public:
    xml_parse_result load_buffer(const void* contents, std::size_t size);

private:
    xml_element root_;
};

} // namespace pugi
