// The copy a plan makes: the FORM header, then every chunk the plan keeps in
// the source's order, COMM and SSND rewritten, the others byte for byte.
#pragma once

#include "tools/hvxhost/mend/mend_plan.h"

#include <istream>
#include <ostream>

namespace hvxhost {

// The copy, written from `source` as `plan` says.
void WriteMend(std::istream& source, const MendPlan& plan, std::ostream& out);

}  // namespace hvxhost
