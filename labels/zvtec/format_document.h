// The label format file held in memory: ordered sections of ordered key/value
// pairs, all byte strings in GBK, read from and written to the INI-like file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

class FormatDocument {
public:
    struct Entry {
        std::string key;
        std::string value;
        int line = 0;  // the file line (from 1) that gave the value; 0 when a setter did
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    // Replaces the content with the sections parsed from TEXT (CR LF or LF
    // line ends). Comments, empty lines and the ends of lines are not kept.
    void parse(std::string_view text);

    // The file image: for each section with at least one key, "[name]", each
    // "key = value", then one empty line; every line ends with CR LF.
    std::string serialize() const;

    // The value of KEY in SECTION, or an empty text when either is missing.
    // Names compare byte for byte.
    const std::string& value(std::string_view section, std::string_view key) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    // The line of the loaded file that gave KEY its value; 0 when the key is
    // missing or a setter gave it.
    int line(std::string_view section, std::string_view key) const;

    // Sets KEY in SECTION, creating the section and the key at the end of
    // their lists when missing; an existing key keeps its place. LINE is the
    // file line the value comes from (0 for a setter).
    void setValue(std::string_view section, std::string_view key, std::string_view value, int line = 0);

    void clear() { sections_.clear(); }
    const std::vector<Section>& sections() const { return sections_; }

    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }

private:
    Section& sectionFor(std::string_view name);
    const Section* findSection(std::string_view name) const;
    const Entry* findEntry(std::string_view section, std::string_view key) const;

    std::string fileName_;
    std::vector<Section> sections_;
};

} // namespace zvtec
