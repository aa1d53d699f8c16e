// What every platform's ZUT::File shares: a new object holds no file, and a
// destroyed one closes what it holds. Both are counted for the tests.
#include "host/zut_file.h"
#include "hostsim/faults.h"

namespace ZUT {

File::File() : handle_(-1) { hostsim::FileConstructed(); }

File::~File() {
  Close();
  hostsim::FileDestroyed();
}

}  // namespace ZUT
