// The element tree behind engine/backends/web/compat/pugixml.hpp.
#include "engine/backends/web/compat/pugixml.hpp"

#include <cstring>

namespace pugi {

// Scans the direct children in document order and returns the first match. An empty node answers
// with an empty node, so a chain of child() calls can run past a missing element and be tested
// once at its end.
xml_node xml_node::child(const char* name) const {
    if (!element_) return {};
    for (const auto& c : element_->children)
        if (c->name == name) return xml_node(c.get());
    return {};
}

// Finds the neighbour through the parent's child list and the stored index, so index must stay
// equal to the element's position there. The last child yields an empty node, and so does the
// root, which has no parent.
xml_node xml_node::next_sibling() const {
    if (!element_ || !element_->parent) return {};
    const auto& siblings = element_->parent->children;
    return element_->index + 1 < siblings.size() ? xml_node(siblings[element_->index + 1].get()) : xml_node();
}

xml_node xml_node::next_sibling(const char* name) const {
    for (xml_node n = next_sibling(); n; n = n.next_sibling())
        if (std::strcmp(n.name(), name) == 0) return n;
    return {};
}

namespace {

// Nesting deeper than this is refused: a property list of frames is four levels deep.
constexpr int MAX_DEPTH = 64;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Appends the text to out with entities replaced. An '&' that starts none of the five names, such
// as "&#65;" or a bare "&", returns false with the text before it already appended.
bool decode(const char* begin, const char* end, std::string& out) {
    for (const char* p = begin; p < end; ++p) {
        if (*p != '&') {
            out += *p;
            continue;
        }
        static const struct {
            const char* name;
            char ch;
        } entities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
        bool known = false;
        for (const auto& e : entities) {
            const std::size_t n = std::strlen(e.name);
            if (static_cast<std::size_t>(end - p - 1) >= n && std::strncmp(p + 1, e.name, n) == 0) {
                out += e.ch;
                // Lands on the ';', which the loop's ++p then passes: in "a&lt;b" p goes from 1 to
                // 4, then on to the 'b' at 5.
                p += n;
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

} // namespace

xml_parse_result xml_document::load_buffer(const void* contents, std::size_t size) {
    // Destroys the previous tree, so nodes taken from an earlier load must not be used after this.
    root_ = xml_element{};
    element_ = &root_;
    xml_parse_result result;
    const char* p = static_cast<const char*>(contents);
    const char* end = p + size;
    xml_element* current = &root_;
    int depth = 0;
    auto fail = [&](const char* reason) {
        // A failed load leaves no partial tree behind: child() on the document then finds nothing.
        root_.children.clear();
        result.reason = reason;
        return result;
    };
    // Moves p just behind the next terminator without reading past end; false when none is left.
    auto skipPast = [&](const char* terminator) {
        const std::size_t n = std::strlen(terminator);
        for (; p + n <= end; ++p)
            if (std::strncmp(p, terminator, n) == 0) {
                p += n;
                return true;
            }
        return false;
    };
    while (p < end) {
        if (*p != '<') {
            const char* textEnd = p;
            while (textEnd < end && *textEnd != '<')
                ++textEnd;
            bool blank = true;
            for (const char* q = p; q < textEnd; ++q)
                blank = blank && isSpace(*q);
            if (!blank) {
                if (current == &root_) return fail("text outside the root element");
                std::string text;
                if (!decode(p, textEnd, text)) return fail("unknown entity");
                // The first non-blank run wins: with "x" before a child element and "y" after it,
                // the text stays "x". Later runs are still decoded, so an unknown entity in them
                // fails the load too.
                if (current->text.empty()) current->text = std::move(text);
            }
            p = textEnd;
            continue;
        }
        // Tested before declarations, because both start with "<!" and a '>' inside a comment
        // would end a declaration early.
        if (end - p >= 4 && std::strncmp(p, "<!--", 4) == 0) {
            if (!skipPast("-->")) return fail("unterminated comment");
        } else if (end - p >= 2 && (p[1] == '?' || p[1] == '!')) {
            if (!skipPast(">")) return fail("unterminated declaration");
        } else if (end - p >= 2 && p[1] == '/') {
            const char* nameBegin = p + 2;
            const char* nameEnd = nameBegin;
            while (nameEnd < end && *nameEnd != '>' && !isSpace(*nameEnd))
                ++nameEnd;
            // The root has an empty name, so without the first test "</>" would match it and
            // current would become its null parent.
            if (current == &root_ || std::string(nameBegin, nameEnd) != current->name)
                return fail("mismatched end tag");
            p = nameEnd;
            if (!skipPast(">")) return fail("unterminated end tag");
            current = current->parent;
            --depth;
        } else {
            const char* nameBegin = p + 1;
            const char* nameEnd = nameBegin;
            while (nameEnd < end && *nameEnd != '>' && *nameEnd != '/' && !isSpace(*nameEnd))
                ++nameEnd;
            if (nameEnd == nameBegin) return fail("element without a name");
            // Skip attributes (quoted values may hold '>' or '/').
            const char* q = nameEnd;
            char quote = 0;
            for (; q < end; ++q) {
                if (quote) {
                    if (*q == quote) quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                } else if (*q == '>') {
                    break;
                }
            }
            if (q >= end) return fail("unterminated start tag");
            // The name is not empty, so q[-1] is still inside this tag. A '/' ending a quoted last
            // value does not count, as the closing quote follows it.
            const bool selfClosing = q[-1] == '/';
            auto element = std::make_unique<xml_element>();
            element->name.assign(nameBegin, nameEnd);
            element->parent = current;
            element->index = current->children.size();
            xml_element* made = element.get();
            current->children.push_back(std::move(element));
            if (!selfClosing) {
                // Counts open elements, so the 65th nested one fails; self-closing ones are not
                // counted. The limit also bounds the recursion when the tree is destroyed.
                if (++depth > MAX_DEPTH) return fail("elements nested too deeply");
                current = made;
            }
            p = q + 1;
        }
    }
    if (current != &root_) return fail("unterminated element");
    // An empty buffer, or one with only blanks, comments and declarations, ends here.
    if (root_.children.empty()) return fail("no document element");
    result.ok = true;
    return result;
}

} // namespace pugi
