// refusalText: what a rule's refusal says, for tests that expect one (header
// only, beside mes_common).
#pragma once

#include "action.h"

#include <QString>

#include <functional>

namespace mes::test {

// The text of the Refusal that FN throws; empty when FN goes through.
// Anything else FN throws escapes.
inline QString refusalText(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Refusal& r) {
        return r.text();
    }
    return {};
}

}  // namespace mes::test
