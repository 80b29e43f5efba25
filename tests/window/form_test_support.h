// The window tests' former support header: the fixture and look-ups now live in tests/support/form1_fixture.h.
#pragma once

#include "form1_fixture.h"

using tolp::testing::cyclingCards;
// The cycling source under the name the window tests knew it by.
using ScriptedRandom = tolp::testing::CyclingSource;
