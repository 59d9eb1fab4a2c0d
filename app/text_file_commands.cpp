// Placeholder definitions until the text file commands land.
#include "app/Uglob.h"

namespace zmu {
void TForm1::btnKloadClick() {}
void TForm1::btnKsaveClick() {}
}  // namespace zmu
