// Characters and clusters of a UTF-16 text: what a user sees as one character stays together.
//
// A cluster is a character (a pair of surrogates is one) with the marks, variation selectors
// and modifiers after it, the characters that a zero-width joiner joins to it (an emoji
// sequence), or two regional indicators (a flag). A cluster is drawn in one font, in one run.
#pragma once
#include <windows.h>

constexpr char32_t ZeroWidthJoiner = 0x200D;

// The character at text[i] (i < length), and in *units the units it takes: 2 for a pair of
// surrogates, 1 otherwise (a lone surrogate is a character of its own).
char32_t CharacterAt(const wchar_t* text, int length, int i, int* units);

// A character that is drawn as nothing and that a font need not have: joiners, direction
// marks, variation selectors, tags.
bool IsIgnorable(char32_t c);

// A character that belongs to the cluster before it: a combining or vowel mark, a variation
// selector, an emoji modifier or tag.
bool ExtendsCluster(char32_t c);

// The end (exclusive) of the cluster that starts at text[start].
int ClusterEnd(const wchar_t* text, int length, int start);

// The characters of text that a font must have to draw it (the ignorable ones left out),
// into out (room for length); gives their number.
int CharactersToDraw(const wchar_t* text, int length, char32_t* out);

// text with each cluster that holds a mark in its composed form where that is no longer (a
// letter typed with its accent as a separate mark draws as the accented letter), into out of
// width units (at least length); gives the units written.
int ComposeClusters(const wchar_t* text, int length, wchar_t* out, int width);
