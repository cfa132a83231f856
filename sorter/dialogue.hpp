#pragma once
// The interactive dialogue of a run without arguments: on a cleared screen it
// asks for the source file (until one opens), the target file and the start
// of the sorted part, and leaves the source open.
#include "sorter_settings.hpp"
#include "text_file.hpp"

void AskSettings(SorterSettings& settings, TextReader& source);

// Reads the dialogue's start answer: a number is the header's line count,
// anything else the search word, without enclosing double quotes.
void ApplyStartAnswer(const std::string& answer, SorterSettings& settings);
