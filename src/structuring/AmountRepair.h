#pragma once

// The amounts of ingredient lines as text recognition misreads them, put right where the line
// makes plain that an amount stands there: a one read as a letter or a bar ("l cup", "I tbsp",
// "L/2 tsp", "| cup"), a zero or a five read as a letter ("2o0 g", "2soml"), millilitres with
// their l misread ("100m!"), pounds read with a capital I ("2 Ibs"), a spoon one letter off
// ("1 tse"), a space missed after the amount ("2celery"), and a full stop after the amount of a
// list that is not numbered ("2. eggs"). Only ingredient lines are given here: a step's "I" is a
// word. The units and fractions these rules know are the ones recipes write amounts with.

#include <string>
#include <string_view>
#include <vector>

namespace cuvo::structuring::AmountRepair {

// One ingredient line, its bullet already removed, with its amount put right.
std::string repaired(std::string_view line);

// The lines of one ingredient list without the full stop after the amount they start with
// ("2. eggs" is "2 eggs"), unless the list is numbered ("1. 2 eggs", "2. 1 cup milk", … numbered
// 1, 2, 3 in order on two lines or more).
void repairList(std::vector<std::string>& lines);

} // namespace cuvo::structuring::AmountRepair
