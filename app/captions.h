// SPDX-License-Identifier: GPL-3.0-or-later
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
    // The titles of the window's boxes: the link errors', the confirmations' and the name prompt's.
    // Every other box carries the application title.
    const char* attentionTitle;
    const char* questionTitle;
    const char* namePromptTitle;
};

inline constexpr CaptionSet kRussianCaptions{
    " З М У",
    "Очистить ЗМУ  ",
    "Создать Образ ",
    "Записать Образ",
    "Считать из файла",
    "Прочитать из ЗМУ",
    "Записать в файл ",
    "Записать в ЗМУ  ",
    "ВЫХОД",
    "Все кадры",
    "ЗАПИСЬ",
    "         ТЕХ. ПРОГРАММА",
    "Внимание",
    "",
    "   Имя программы",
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
    "Attention",
    "",
    "   Name programm",
};

// Applied on every language switch, the same in both languages.
inline constexpr int kZoneColumnWidth = 55;
inline constexpr int kProgramColumnWidth = 225;

}  // namespace zmu
