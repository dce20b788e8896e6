// The fake controller's receiving logic, written apart from the library:
// it reassembles transfers, answers commands and follows a fault script.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "test_support.h"

namespace ledtest {

// Plays the receiving end of the link protocol: onPacket logs each packet body, rebuilds a
// transfer from its start (kind 0), data (kind 2) and end (kind 1) packets, and returns the
// answers for the caller to send. The script decides which packets go unanswered and what commands
// report. The model holds no lock, so a caller on several threads must guard it.
struct Script {
    bool silent = false;                 // answers nothing at all
    std::set<int> dropBlocksOnce;        // data blocks ignored the first time they come
    std::map<int, std::pair<int, int>> commandAnswers;  // code -> (result word, value)
    std::set<int> silentCommands;        // commands never answered
};

class ControllerModel {
public:
    explicit ControllerModel(Script s = {}, uint8_t id = 1) : script(std::move(s)), id_(id) {}

    // Takes one packet body from the library; returns the answer bodies.
    std::vector<Bytes> onPacket(const Bytes& body) {
        std::vector<Bytes> out;
        if (body.size() < 8) return out;
        const uint16_t kind = get16(body, 0);
        const int32_t value = static_cast<int32_t>(get32(body, 4));
        // Logged before the silent check, so count() sees packets that get no answer.
        log.push_back(body);
        if (script.silent) return out;
        switch (kind) {
        case 0:
            data.clear();
            have.clear();
            done = false;
            announced = value;
            out.push_back(reply(value, 0, 1));
            break;
        case 2: {
            // erase returns 1 the first time a listed block comes, which drops it without an
            // answer; the repeat finds the entry gone and is stored.
            if (script.dropBlocksOnce.erase(value)) break;
            // Blocks number from 1 and start 512 bytes apart: block 3 with 100 payload bytes
            // begins at 1024 and grows data to 1124. Blocks may come in any order.
            const size_t off = static_cast<size_t>(value - 1) * 512;
            if (data.size() < off + body.size() - 8) data.resize(off + body.size() - 8);
            std::copy(body.begin() + 8, body.end(), data.begin() + static_cast<long>(off));
            have.insert(value);
            out.push_back(reply(value, 2, 1));
            break;
        }
        case 1: {
            // The end packet's number is one past the last block, so 4 requires blocks 1 to 3. The
            // lowest missing block is named with result 0, one for each end packet.
            for (int b = 1; b < value; ++b)
                if (!have.count(b)) {
                    out.push_back(reply(b, 1, 0));
                    return out;
                }
            // A repeated end packet is answered again but does not add the transfer to completed
            // twice.
            if (!done) completed.push_back(data);
            done = true;
            out.push_back(reply(value, 1, 1));
            break;
        }
        default:
            if (kind >= 4 && kind <= 12 && !script.silentCommands.count(kind)) {
                auto it = script.commandAnswers.find(kind);
                // A command without a scripted answer succeeds with result 1 and gets its own
                // value back.
                const int result = it == script.commandAnswers.end() ? 1 : it->second.first;
                const int v = it == script.commandAnswers.end() ? value : it->second.second;
                out.push_back(reply(v, kind, static_cast<uint16_t>(result)));
            }
        }
        return out;
    }

    size_t count(uint16_t kind, std::optional<int32_t> value = std::nullopt) const {
        size_t c = 0;
        for (auto& b : log)
            if (get16(b, 0) == kind && (!value || static_cast<int32_t>(get32(b, 4)) == *value)) ++c;
        return c;
    }

    Script script;
    std::vector<Bytes> log;
    std::vector<Bytes> completed;
    Bytes data;
    std::set<int> have;
    int32_t announced = -1;
    bool done = false;

private:
    // Builds a 12-byte answer of kind 3: the sender's id, the field, then the kind being answered
    // and its result.
    Bytes reply(int32_t field, uint16_t kind, uint16_t result) {
        Bytes b;
        put16(b, 3);
        b.push_back(id_);
        b.push_back(0);
        put32(b, static_cast<uint32_t>(field));
        put16(b, kind);
        put16(b, result);
        return b;
    }
    uint8_t id_;
};

}  // namespace ledtest
