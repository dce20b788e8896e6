// The numbers a print job gives its barcode and printer-font text commands:
// each starts at 0 and follows 31 with 0 again, since the printer keeps 32
// formats of each kind.
#pragma once

#include "tec_protocol.h"

namespace zvtec {

class JobCounter {
public:
    int value() const { return value_; }
    void advance() { value_ = (value_ + 1) % tec::kCounterLimit; }

private:
    int value_ = 0;
};

}  // namespace zvtec
