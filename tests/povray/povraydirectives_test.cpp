/*
 * Reads short POV-Ray scenes and compares what they print, or the error they raise, with the text
 * expected. In the first three tests a scene reports through its own #debug or #warning, so the
 * collected string shows which parts ran, in what order and with what values. The last test turns
 * to scenes that must fail, where the message also carries the line and column in test.pov. No row
 * relies on an identifier declared by another row, so rows can be added, moved or removed freely.
 */
#include <gtest/gtest.h>

#include "povraytestsupport.h"

namespace {

using povraytest::errorOf;
using povraytest::messagesOf;

TEST(PovrayDirectives, ConditionalsLoopsAndSwitches)
{
    const struct {
        const char* scene;
        // The joined output of the whole scene. #debug adds no separator or newline, so "012" is
        // three passes of a loop.
        const char* output;
    } cases[] = {
        {"#if (1) #debug \"a\" #else #debug \"b\" #end", "a"},
        {"#if (0) #debug \"a\" #elseif (1) #debug \"b\" #else #debug \"c\" #end", "b"},
        {"#if (0) #debug \"a\" #elseif (0) #debug \"b\" #else #debug \"c\" #end", "c"},
        {"#if (0) #if (1) #debug \"x\" #end #while (1) #end #else #debug \"y\" #end", "y"},
        {"#declare A = 1; #ifdef (A) #debug \"d\" #end #ifndef (B) #debug \"n\" #end", "dn"},
        {"#declare A = 1; #undef A #ifdef (A) #debug \"d\" #else #debug \"u\" #end", "u"},
        {"#declare I = 0; #while (I < 3) #debug str(I, 0, 0) #declare I = I + 1; #end", "012"},
        {"#declare I = 0; #while (I < 3) #declare I = I + 1 #end #debug str(I, 0, 0)", "3"},
        {"#for (J, 1, 3) #debug str(J, 0, 0) #end #debug str(J, 0, 0)", "1234"},
        {"#for (J, 3, 1, -1) #debug str(J, 0, 0) #end", "321"},
        {"#for (J, 1, 0) #debug \"never\" #end #debug \"after\"", "after"},
        {"#declare I = 0; #while (1) #declare I = I + 1; #if (I = 2) #break #end #end #debug str(I, 0, 0)", "2"},
        // A clause without #break falls through to the next one.
        {"#switch (2) #case (1) #debug \"1\" #case (2) #debug \"2\" #case (3) #debug \"3\" #break "
         "#case (4) #debug \"4\" #end",
         "23"},
        {"#switch (5) #range (1, 4) #debug \"low\" #break #range (5, 9) #debug \"high\" #break #end", "high"},
        {"#switch (7) #case (1) #debug \"1\" #break #else #debug \"other\" #end", "other"},
        {"#switch (7) #case (1) #debug \"1\" #end #debug \"-\"", "-"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the scene text is
    // added to the failure because rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(messagesOf(c.scene), c.output) << c.scene;
}

// Most rows print a value after the macro has returned, since that is where a wrong scope shows.
// For "52192", A becomes {5, 2} while its copy B keeps {1, 2}; M(B) then makes B {1, 9}, Keep
// changes only its own Q, and C[0] is the size 2. For "01231", R prints after its recursive call,
// so the levels report 0, 1, 2, 3 from the inside out, followed by the untouched global 1.
TEST(PovrayDirectives, MacrosHaveParametersAndLocalScope)
{
    const struct {
        const char* scene;
        const char* output;
    } cases[] = {
        {"#macro Twice(A) (2 * A) #end #debug str(Twice(3) + 1, 0, 0)", "7"},
        // #local stays inside; #declare changes the innermost binding that exists.
        {"#declare A = 1; #macro M() #local A = 2; #declare A = 3; #debug str(A, 0, 0) #end M() "
         "#debug str(A, 0, 0)",
         "31"},
        // A bare identifier is passed by reference.
        {"#macro Set(P) #declare P = 7; #end #declare Q = 1; Set(Q) #debug str(Q, 0, 0)", "7"},
        // #local of such a parameter changes the caller's identifier too,
        // also through a macro that passes it on; an expression is a copy.
        // (POV-Ray 3.7 printed the same.)
        {"#macro Set(P) #local P = P + 1; #local P = P * 10; #end #declare Q = 1; Set(Q) #debug str(Q, 0, 0)",
         "20"},
        {"#macro Set(P) #local P = 5; #end #macro Pass(P) Set(P) #end #declare Q = 1; Pass(Q) "
         "#debug str(Q, 0, 0) Set(Q + 0) #debug str(Q, 0, 0)",
         "55"},
        {"#macro Set(P) #local P = 5; #end #declare Q = 1; Set(Q + 0) #debug str(Q, 0, 0)", "1"},
        // An array copy keeps its elements when the original changes one, and
        // the other way round; a parameter bound to an array changes it.
        // (POV-Ray 3.7 printed the same.)
        {"#declare A = array[2] {1, 2} #declare B = A; #declare A[0] = 5;"
         "#macro M(P) #declare P[1] = 9; #end #macro Keep(P) #local Q = P; #declare Q[0] = 7; #end M(B) Keep(A)"
         "#declare C = array[3] #declare C[0] = dimension_size(A, 1);"
         "#debug concat(str(A[0],0,0), str(A[1],0,0), str(B[0],0,0), str(B[1],0,0), str(C[0],0,0))",
         "52192"},
        {"#macro Fact(N) #if (N <= 1) 1 #else N * Fact(N - 1) #end #end #debug str(Fact(5), 0, 0)", "120"},
        {"#macro Opt(A, optional B) #ifdef (B) #debug \"b\" #else #debug \"-\" #end #end Opt(1, ) Opt(1, 2)",
         "-b"},
        // The value ends inside the macro, before its #if closes: the local
        // still belongs to the caller.
        {"#macro Pick(A) #if (A) 1 #else 2 #end #end #macro Use() #local V = Pick(0) #debug str(V, 0, 0) #end Use()",
         "2"},
        {"#macro Three() <1, 2, 3> #end #debug vstr(3, Three() * 2, \",\", 0, 0)", "2,4,6"},
        // The comma between arguments may be left out, as POV-Ray reads it.
        {"#macro M(A, B) #debug str(B, 0, 0) #end M(1 5) M(sphere { 0, 1 } 6) M(\"s\" 7)", "567"},
        {"#macro M(A, B) #debug vstr(3, B, \",\", 0, 0) #end M(sphere { 0, 1 } -y)", "-0,-1,-0"},
        // Each level of a recursion has its own local; the global is back afterwards.
        {"#declare A = 1; #macro R(N) #local A = N; #if (N > 0) R(N - 1) #end #debug str(A, 0, 0) #end R(3) "
         "#debug str(A, 0, 0)",
         "01231"},
        // #undef removes the innermost binding only; a #declare after it
        // creates a global one. (POV-Ray 3.7 printed the same.)
        {"#declare A = 1; #macro M() #local A = 2; #undef A #debug str(A, 0, 0) #end M() #debug str(A, 0, 0)", "11"},
        {"#macro M() #local B = 5; #undef B #declare B = 6; #end M() #debug str(B, 0, 0)", "6"},
        {"#macro M(D) #if (D > 0) M(D - 1) #else #declare G = 9; #end #end M(40) #debug str(G, 0, 0)", "9"},
        {"#macro Loop(N) #local I = 0; #while (I < N) #debug str(I, 0, 0) #local I = I + 1; #end #end Loop(3)",
         "012"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messagesOf(c.scene), c.output) << c.scene;
}

// Directives may stand in the middle of a vector or an object body, so they have to work wherever
// the next token is read, not only between statements. The #warning row shows the difference from
// #debug: its text gains a prefix, a position and a newline.
TEST(PovrayDirectives, DirectivesInsideStatementsAndArrays)
{
    const struct {
        const char* scene;
        const char* output;
    } cases[] = {
        {"#declare A = array[3] { 1, 2, 3 } #debug str(A[0] + A[1] + A[2], 0, 0)", "6"},
        {"#declare A = array[2][2] { {1, 2}, {3, 4} } #debug str(A[1][0], 0, 0)", "3"},
        {"#declare A = array[2] #declare A[1] = 5; #debug str(A[1], 0, 0)", "5"},
        {"#declare B = array[2] {1, 2} #declare C = B; #declare C[0] = 9; #debug str(B[0], 0, 0)", "1"},
        {"sphere { 0, 1 #if (1) translate x #end #debug \"in\" }", "in"},
        {"#declare V = <1, #if (1) 2 #else 3 #end, 3>; #debug str(V.y, 0, 0)", "2"},
        {"#version 3.7; #debug str(version, 0, 1)", "3.7"},
        {"#declare deprecated once \"old\" Old = 1; #debug str(Old, 0, 0)", "1"},
        {"#default { texture { pigment { rgb 1 } } } #debug \"ok\"", "ok"},
        {"#warning \"careful\"", "warning: test.pov:1:1: careful\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messagesOf(c.scene), c.output) << c.scene;
}

TEST(PovrayDirectives, RunawaysAndMistakesGiveClearErrors)
{
    // A low bound makes the runaway loops below end quickly; the recursion checks further down use
    // the default options.
    PovrayOptions small;
    small.maxLoopIterations = 1000;
    EXPECT_EQ(errorOf("#while (1)\n#end", small),
              "test.pov:2:1: the loop ran more than 1000 times (raise the bound with --max-iterations)");
    EXPECT_EQ(errorOf("#for (I, 0, 1e9) #end", small),
              "test.pov:1:18: the loop ran more than 1000 times (raise the bound with --max-iterations)");
    // Nested loops within their own bounds still count together.
    EXPECT_EQ(errorOf("#for (I, 1, 40)\n#for (J, 1, 40) #end\n#end", small),
              "test.pov:2:17: the scene's loops ran more than 1000 times in all (raise the bound with "
              "--max-iterations)");
    // The counterpart that must pass: 20 outer and 20 * 20 = 400 inner passes stay below 1000 even
    // when added up, and an empty string means no error was raised.
    EXPECT_EQ(errorOf("#for (I, 1, 20) #for (J, 1, 20) #end #end", small), "");
    // Only part of the message is compared, so the test does not depend on the depth limit or the
    // position reported.
    EXPECT_NE(errorOf("#macro R() R() #end R()").find("nested deeper than"), std::string::npos);
    // Here the recursion runs through the value of a #local, so the depth must also be limited
    // while an expression is being read.
    EXPECT_NE(errorOf("#macro R(N) #local X = R(N + 1); #end R(0)").find("nested deeper than"),
              std::string::npos);

    // An unclosed #if is reported in two ways. With a true condition the body is read normally and
    // the error comes at the end of the text, column 8 after seven characters; with a false one
    // the search for #end fails and the error points back to the condition's closing parenthesis,
    // column 7.
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"#error \"stop here\"", "test.pov:1:1: #error: stop here"},
        {"#if (1)", "test.pov:1:8: a block opened in this file is not closed by #end"},
        {"#if (0) sphere {}", "test.pov:1:7: #if is not closed by #end"},
        {"#end", "test.pov:1:1: #end without an open #if, #while, #for or #switch"},
        {"#else", "test.pov:1:1: #else without #if"},
        {"#break", "test.pov:1:1: #break outside #switch, #while or #for"},
        {"#frobnicate", "test.pov:1:1: unknown directive #frobnicate"},
        {"#macro M(A) #end M()", "test.pov:1:18: macro 'M': argument 'A' is missing"},
        {"#macro M() #end M(1)", "test.pov:1:17: macro 'M' takes 0 arguments, 1 given"},
        {"#include \"no-such-file.inc\"", "test.pov:1:1: cannot find include file 'no-such-file.inc'"},
        {"#for (I, 0, 1, 0) #end", "test.pov:1:1: the #for step must be a non-zero number"},
        {"#fopen F \"x.txt\" read", "test.pov:1:10: cannot open 'x.txt' for reading"},
    };
    // Messages are compared in full, so a change to their wording or to the reported column has to
    // be made in the table as well.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.scene), c.message) << c.scene;
}

} // namespace
