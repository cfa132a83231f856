#pragma once

#include <string>
#include <string_view>
#include <vector>

// What an 80-column, 25-row text console shows after being fed `console` from an empty screen with the cursor at
// column 1, row 1: "\r" returns to column 1 of the row, "\n" goes to column 1 of the next row, writing past the right
// edge continues on the next row, and the screen scrolls at the bottom. The 25 rows, each without trailing blanks.
std::vector<std::string> ScreenRows(std::string_view console);
