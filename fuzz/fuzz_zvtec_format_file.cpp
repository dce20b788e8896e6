// Fuzzes the label format file: parsing, the LabelInfo settings, writing
// and reading back, and every object value reader on every value read.
#include "format_document.h"
#include "label_settings.h"
#include "field_table.h"
#include "object_values.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    zvtec::FormatDocument doc;
    doc.parse(text);
    zvtec::LabelSettings settings;
    settings.loadFrom(doc);

    // Writing is stable: what was written reads back to the same text,
    // except for keys the file format cannot hold (a key read from a line
    // with leading blanks may start with ";" or "[", which a reader takes
    // for a comment or a header).
    bool writable = true;
    for (const auto& section : doc.sections())
        for (const auto& entry : section.entries)
            if (!entry.key.empty() && (entry.key.front() == ';' || entry.key.front() == '['))
                writable = false;
    const std::string written = doc.serialize();
    zvtec::FormatDocument again;
    again.parse(written);
    if (writable && again.serialize() != written)
        std::abort();

    zvtec::FieldTable fields;
    fields.set(1, "field one");
    for (const auto& section : doc.sections()) {
        for (const auto& entry : section.entries) {
            for (int k = 0; k < 13; ++k) {
                (void)zvtec::splitFieldInt(entry.value, k);
                (void)zvtec::resolveFieldRef(zvtec::splitField(entry.value, k), fields);
            }
            const auto line = zvtec::readLineValue(entry.value);
            (void)zvtec::tenthMmToDots(line[0], settings.resolution);
            (void)zvtec::dotsToTenthMm(line[1], settings.resolution);
        }
    }
    return 0;
}
