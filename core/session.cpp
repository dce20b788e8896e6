/*
 * Hands out the one session object, built on first use.
 */
#include "session.h"

namespace mes {

Session& session() {
    static Session s;
    return s;
}

}  // namespace mes
