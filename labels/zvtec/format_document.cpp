// Reading and writing the label format file's text.
#include "format_document.h"

#include "text_util.h"

namespace zvtec {
namespace {

// Turns INI-like text into ordered sections of ordered entries and back. parse() walks the text
// line by line and passes each key it finds to setValue(), which later setters also use, so file
// content and edits follow the same rules. Lookups go through findEntry() and compare names
// exactly; serialize() writes the entries in their stored order. value() returns a reference, so a
// lookup that finds nothing hands out this shared empty string instead of a temporary.
const std::string kEmpty;

} // namespace

void FormatDocument::parse(std::string_view text)
{
    sections_.clear();
    // Keys before the first header belong to a section with an empty name,
    // which only appears once such a key exists.
    std::string current;
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        // Counted before the skips below, so blank and comment lines count too and the stored
        // number matches the line in the file.
        ++lineNumber;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a line end this steps past the size and ends the loop; a final
        // line end adds no extra empty line.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 1 && line.front() == '[' && line.back() == ']') {
            std::string_view name = line;
            // Strips repeated brackets as well: "[[A]]" names section A, and "[]" names the
            // section with the empty name.
            while (!name.empty() && name.front() == '[')
                name.remove_prefix(1);
            while (!name.empty() && name.back() == ']')
                name.remove_suffix(1);
            current.assign(name);
            // A header alone creates no key, yet a repeated header must keep
            // the section's first place: create it now.
            sectionFor(current);
            continue;
        }
        // The first equals sign splits the line, so "A = B=C" gives key "A" and value "B=C".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            setValue(current, "", trimBlanks(line.substr(1)), lineNumber);
        } else {
            setValue(current, trimBlanks(line.substr(0, eq)), trimBlanks(line.substr(eq + 1)), lineNumber);
        }
    }
}

std::string FormatDocument::serialize() const
{
    std::string out;
    for (const Section& section : sections_) {
        // Sections that a bare header created, or that hold no keys for another reason, leave no
        // trace in the output.
        if (section.entries.empty())
            continue;
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Entry& entry : section.entries) {
            out += entry.key;
            out += " = ";
            out += entry.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

const FormatDocument::Section* FormatDocument::findSection(std::string_view name) const
{
    for (const Section& section : sections_) {
        if (section.name == name)
            return &section;
    }
    return nullptr;
}

FormatDocument::Section& FormatDocument::sectionFor(std::string_view name)
{
    for (Section& section : sections_) {
        if (section.name == name)
            return section;
    }
    // Adding a section can move the stored ones, so references and pointers into sections_ taken
    // earlier must not be used after this.
    sections_.push_back(Section{std::string(name), {}});
    return sections_.back();
}

const FormatDocument::Entry* FormatDocument::findEntry(std::string_view section, std::string_view key) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& entry : s->entries) {
            if (entry.key == key)
                return &entry;
        }
    }
    return nullptr;
}

const std::string& FormatDocument::value(std::string_view section, std::string_view key) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? entry->value : kEmpty;
}

bool FormatDocument::hasKey(std::string_view section, std::string_view key) const
{
    return findEntry(section, key) != nullptr;
}

int FormatDocument::line(std::string_view section, std::string_view key) const
{
    const Entry* entry = findEntry(section, key);
    return entry ? entry->line : 0;
}

void FormatDocument::setValue(std::string_view section, std::string_view key, std::string_view value,
                              int line)
{
    Section& s = sectionFor(section);
    for (Entry& entry : s.entries) {
        // A repeated key overwrites the value but keeps its first place, so the last one in a file
        // wins. The line number is replaced too, and a setter therefore resets it to 0.
        if (entry.key == key) {
            entry.value.assign(value);
            entry.line = line;
            return;
        }
    }
    s.entries.push_back(Entry{std::string(key), std::string(value), line});
}

} // namespace zvtec
