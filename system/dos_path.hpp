#pragma once
// The programs name files the DOS way: '\' separates folders like '/', and
// letter case does not matter. ResolveDosName turns such a name into the Linux
// path to use, folder by folder: a part that exists exactly as written is
// kept; otherwise an existing entry whose name differs only in letter case is
// taken. So a file that is created replaces its case-variant instead of
// standing beside it, and a name that matches nothing is kept as written.
#include <string>
#include <string_view>

std::string ResolveDosName(std::string_view dosName);
