// Placeholder definitions until the zone commands land.
#include "app/Uglob.h"

namespace zmu {
void TForm1::TABClick() {}
void TForm1::TABSelectCell(int, int, bool&) {}
void TForm1::TABDblClick() {}
void TForm1::btnKrdClick() {}
void TForm1::btnKwrClick() {}
void TForm1::DecodeZone(int, int) {}
bool TForm1::ZoneChecksum(int) { return false; }
bool TForm1::ParseProgramText() { return false; }
}  // namespace zmu
