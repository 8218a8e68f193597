#pragma once
// The options that choose the series of a job database and their order as its window lists them
// (the series tree's node and levels, the header grid's sort).
#include "CliCommand.h"

inline constexpr CliOption kNodeOption = CliOption::Value(
    "node", "PATH", "the series of this node of the series tree (\"Összes/Customer/dd.mm.yyyy/Project\")");
inline constexpr CliOption kSortOption =
    CliOption::Value("sort", "ORDER", "the order of the header grid (\"head_date,name DESC\")");
inline constexpr CliOption kGroupOrderOption =
    CliOption::Value("order", "name,date,project", "the order of the series tree's levels");
