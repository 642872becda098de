// Word shaping, shared by word and text practice: each word of the list
// gets its must character, prefix and suffix, repeats (led by a scrambled
// copy with an R repeat), delimiters, or gives its place to a mixed-in code
// group; with headCopy 2 it is spelled out instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/console.h"
#include "core/lists.h"
#include "core/settings.h"
#include "shaping/groupDrawer.h"
#include "util/random.h"

namespace kc {

// The practice text of a word list: each word shaped, "~" shown as a space.
// In mixed mode exit 666 when there are no code-group characters.
std::string shapeWords(const Settings& s, const Lists& lists, Random& random,
                       const std::vector<std::string>& words);

// One word shaped; position is its index in the list; groups (needed from
// mixedMode 2 on) draws the code groups mixed in between the words.
std::string prepWord(const Settings& s, const Lists& lists, Random& random, std::string_view word,
                     size_t position, GroupDrawer* groups);

// The text's characters in a new order that differs from the text, or none
// after four tries (a text of one repeated character can't be scrambled).
std::optional<std::string> scrambleIt(Shuffler& shuffler, std::string_view text);

}  // namespace kc
