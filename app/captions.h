// The window's two caption sets. Every space is part of its caption; nothing is trimmed.
#pragma once

namespace zmu {

// UTF-8 texts, converted to the toolkit's strings where they are applied.
struct CaptionSet {
    const char* window;  // also the application title
    const char* btnALLclea;
    const char* btnALLrd;
    const char* btnALLwr;
    const char* btnKload;
    const char* btnKrd;
    const char* btnKsave;
    const char* btnKwr;
    const char* exit;
    const char* view_pusto;
    const char* zoneHeading;     // the zone list's heading over the labels
    const char* programHeading;  // and over the names
};

inline constexpr CaptionSet kRussianCaptions{
    " З М У",           "Очистить ЗМУ  ",   "Создать Образ ",
    "Записать Образ",   "Считать из файла", "Прочитать из ЗМУ",
    "Записать в файл ", "Записать в ЗМУ  ", "ВЫХОД",
    "Все кадры",        "ЗАПИСЬ",           "         ТЕХ. ПРОГРАММА",
};

inline constexpr CaptionSet kEnglishCaptions{
    "  Z M U",
    "Format ZMU    ",
    "Save ALL ZMU ",
    "Load ALL ZMU ",
    "Read from File   ",
    "Read from ZONE",
    "Write to File      ",
    "Write to ZONE   ",
    "EXIT",
    "ALL kadr",
    " ZONE",
    "         TEX. PROGRAMM",
};

// Applied on every language switch, the same in both languages.
inline constexpr int kZoneColumnWidth = 55;
inline constexpr int kProgramColumnWidth = 225;

}  // namespace zmu
