/*
 * Finds each occurrence of the word and accepts one bounded by spaces or the list's ends.
 */
#include "core/word_list.h"

#include <cstring>

bool listsWord(const char* list, const char* word)
{
    if (list == nullptr || word == nullptr || word[0] == '\0')
        return false;
    const size_t length = std::strlen(word);
    // A partial hit doesn't end the search: "ab" in "abc ab" fails at offset 0, then matches at 4.
    for (const char* at = std::strstr(list, word); at != nullptr; at = std::strstr(at + 1, word)) {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}
