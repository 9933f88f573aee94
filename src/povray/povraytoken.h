#pragma once

#include <string>

// One token of the scene language with the place it was read from.
struct PovrayToken {
    enum Kind {
        End,       // end of a file's text
        Number,    // a float literal; `number` holds its value
        String,    // a string literal with its escapes resolved
        Word,      // an identifier or keyword (case-sensitive)
        Directive, // "#name" (spaces after the hash allowed); text is the name
        Symbol,    // punctuation or operator: { } ( ) [ ] < > <= >= = != , ; . + - * / ? : ! & |
    };

    Kind kind = End;
    std::string text;
    double number = 0.0;
    int file = 0; // index into the reader's list of file names
    int line = 1;
    int column = 1;

    bool is(Kind k, const char* t) const { return kind == k && text == t; }
    bool isSymbol(const char* t) const { return is(Symbol, t); }
    bool isWord(const char* t) const { return is(Word, t); }
};
