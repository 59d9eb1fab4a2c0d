// Placeholder definitions until the whole-cassette commands land.
#include "app/Uglob.h"

namespace zmu {
void TForm1::btnALLrdClick() {}
void TForm1::btnALLwrClick() {}
void TForm1::btnALLcleaClick() {}
}  // namespace zmu
