/*
 * Runs small POV-Ray scenes through the reader and compares the text they print, or the error they
 * raise, with fixed strings. An expression is pasted into a scene that declares it and prints it
 * with #debug, so parsing, evaluation and number formatting are tested together. Most tests walk a
 * table of inputs and expected texts and stream the failing input into the assertion. Later tests
 * go from plain arithmetic to random streams, ray queries, splines, pattern functions and noise,
 * and the last ones check error positions and the limit on nesting depth.
 */
#include <gtest/gtest.h>

#include "povraytestsupport.h"

namespace {

using povraytest::errorOf;
using povraytest::messagesOf;

// The value of a float expression as the scene prints it.
std::string floatOf(const std::string& expression)
{
    // The text goes in unchanged after "#declare V =", so it has to be a complete expression
    // there; a bare comparison is not, and needs parentheses. Length 0 means no padding and 6 is
    // the number of decimals, so 7 comes back as "7.000000".
    return messagesOf("#declare V = " + expression + ";\n#debug str(V, 0, 6)");
}

// The components of a vector or colour expression.
std::string vectorOf(const std::string& expression, int size = 3)
{
    // The size is the number of components printed, not a property of the value: 3 suits plain
    // vectors, while colours need 5 to show filter and transmit as well. Three decimals keep
    // rounding noise of the rotations out of the text.
    return messagesOf("#declare V = " + expression + ";\n#debug vstr(" + std::to_string(size) +
                      ", V, \",\", 0, 3)");
}

// Several rows add up many calls, so a wrong total has to be taken apart by hand. The rounding row
// is 3 + 2 + 7 - 2 + 2 - 2 = 10: floor(-1.5) goes down to -2, while int(-2.7) cuts towards zero to
// -2. The mod row is 1 + 3 - 1 = 3, as mod(-7, 3) keeps the sign of its first argument.
TEST(PovrayExpressions, FloatsWithPrecedenceAndFunctions)
{
    // Rows on operators tell groupings apart: 10 - 4 - 3 gives 3 from the left but 9 from the
    // right, and (1 | 0 & 0) gives 1 because & binds tighter than |; the other grouping would give
    // 0.
    const struct {
        // The select row shows its two forms. With three arguments zero counts with the positive
        // values; with four it has a value of its own. So select(-1, 10, 20) is 10, select(0, 1,
        // 2, 3) is 2 and select(1, 100, 200) is 200, 212 together.
        const char* expression;
        // Compared as text, so the decimals count too: the string row is 5 - 1 + 2.5 + 65, which
        // must print as "71.500000". The row with the boolean words ends in clock, which has to be
        // 0 for the sum to be 3.
        const char* value;
    } cases[] = {
        {"1 + 2 * 3", "7.000000"},
        {"(1 + 2) * 3", "9.000000"},
        {"-2 * -3", "6.000000"},
        {"10 - 4 - 3", "3.000000"},
        {"8 / 4 / 2", "1.000000"},
        {"(1 < 2) + (2 <= 2) + (3 = 3) + (1 != 1) + (2 > 3) + (3 >= 3)", "4.000000"},
        {"(1 | 0 & 0)", "1.000000"},
        {"(!0 + 1)", "2.000000"},
        {"(2 > 1 ? 10 : 20)", "10.000000"},
        {"(0 ? 1 : 0 ? 2 : 3)", "3.000000"},
        {"2 * pi", "6.283185"},
        {"true + yes + on - false - no - off + clock", "3.000000"},
        {"sin(pi / 2) + cos(0) + tan(0)", "2.000000"},
        {"degrees(atan2(1, 1)) + radians(180) - pi", "45.000000"},
        {"sqrt(16) + pow(2, 10) + exp(0) + ln(1) + log(100)", "1031.000000"},
        {"abs(-3) + min(4, 2, 8) + max(1, 7) + floor(-1.5) + ceil(1.2) + int(-2.7)", "10.000000"},
        {"mod(7, 3) + div(7, 2) + mod(-7, 3)", "3.000000"},
        {"select(-1, 10, 20) + select(0, 1, 2, 3) + select(1, 100, 200)", "212.000000"},
        {"asin(1) * 2 - acos(-1)", "0.000000"},
        {"vlength(<3, 4, 0>) + vdot(x, y) + vdot(<1, 2, 3>, <1, 1, 1>)", "11.000000"},
        {"strlen(\"hello\") + strcmp(\"a\", \"b\") + val(\"2.5\") + asc(\"A\")", "71.500000"},
        {"<1, 2, 3>.y + <4, 5, 6>.z + (2 * x).x", "10.000000"},
        {"(rgb <0.1, 0.2, 0.3>).green + (color rgbt <0, 0, 0, 0.5>).transmit", "0.700000"},
        {"dimension_size(array[3][4], 2) + dimensions(array[2][2][2])", "7.000000"},
        {"file_exists(\"no such file here\")", "0.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatOf(c.expression), c.value) << c.expression;
}

// A float next to a vector acts on its components one by one, and a shorter vector is filled up
// with zeros: <1, 2> + <1, 2, 3> is <2, 4, 3>. "rgb 1" spreads over the three colour components
// and leaves filter and transmit at 0.
TEST(PovrayExpressions, VectorsPromoteFloats)
{
    // The three vrotate rows fix the direction of a positive turn: y goes to z about x, z to x
    // about y, and x to y about z. vaxis_rotate about x must agree with the first of them.
    const struct {
        const char* expression;
        // Passed to vectorOf as the count to print. "t + u" needs 4, since t is the unit vector of
        // the fourth component and would print as zero in the first three.
        int size;
        const char* value;
    } cases[] = {
        {"<1, 2, 3> * 2", 3, "2.000,4.000,6.000"},
        {"2 + <1, 2, 3>", 3, "3.000,4.000,5.000"},
        {"x * 90", 3, "90.000,0.000,0.000"},
        {"<1, 2, 3> * 0.5 - y", 3, "0.500,0.000,1.500"},
        {"-<1, -2, 3>", 3, "-1.000,2.000,-3.000"},
        {"<1, 2> + <1, 2, 3>", 3, "2.000,4.000,3.000"},
        {"<1, 2, 3> * <2, 2, 2> / 4", 3, "0.500,1.000,1.500"},
        {"<1 2 3>", 3, "1.000,2.000,3.000"},
        {"<1, (2 > 1), 3>", 3, "1.000,1.000,3.000"},
        {"vcross(x, y)", 3, "0.000,0.000,1.000"},
        {"vnormalize(<3, 0, 4>)", 3, "0.600,0.000,0.800"},
        {"vrotate(y, <90, 0, 0>)", 3, "0.000,0.000,1.000"},
        {"vrotate(z, <0, 90, 0>)", 3, "1.000,0.000,0.000"},
        {"vrotate(x, <0, 0, 90>)", 3, "0.000,1.000,0.000"},
        {"vaxis_rotate(y, x, 90)", 3, "0.000,0.000,1.000"},
        {"rgb 1", 5, "1.000,1.000,1.000,0.000,0.000"},
        {"color red 1 green 0.5", 5, "1.000,0.500,0.000,0.000,0.000"},
        {"rgbft <1, 2, 3, 4, 5> * 2", 5, "2.000,4.000,6.000,8.000,10.000"},
        {"t + u", 4, "1.000,0.000,0.000,1.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vectorOf(c.expression, c.size), c.value) << c.expression;
}

// The second argument of str is a minimum width. A positive one pads with blanks, so 1.23456 in 5
// places gives " 1.23"; a negative one pads with zeros after the sign, so -2.5 in 6 places gives
// "-002.5". A negative number of decimals falls back to six.
TEST(PovrayExpressions, Strings)
{
    const struct {
        // A whole scene rather than an expression, because these rows exercise the directives as
        // well. In the first row substr counts from 1, so position 2 and length 3 of "hello" give
        // "ell", and chr(66) is "B".
        const char* scene;
        const char* output;
    } cases[] = {
        {"#debug concat(\"a\", str(5, 0, 0), chr(66), substr(\"hello\", 2, 3))", "a5Bell"},
        {"#debug str(1.23456, 5, 2)", " 1.23"},
        {"#debug str(-2.5, -6, 1)", "-002.5"},
        {"#debug str(3, 0, -1)", "3.000000"},
        {"#debug strupr(\"abc\") #debug strlwr(\"DeF\")", "ABCdef"},
        {"#debug vstr(2, <1, 2>, \"; \", 0, 1)", "1.0; 2.0"},
        {"#if (\"a\" = \"a\") #debug \"same\" #end #if (\"a\" != \"b\") #debug \" differ\" #end", "same differ"},
    };
    // Output of successive #debug directives is joined with nothing in between, which is why two
    // of them give "ABCdef" and why the blank in "same differ" belongs to the scene's own string.
    for (const auto& c : cases)
        EXPECT_EQ(messagesOf(c.scene), c.output) << c.scene;
}

TEST(PovrayExpressions, RandomNumbersFollowPovRay)
{
    // Printed by POV-Ray 3.7 for the same scene.
    EXPECT_EQ(messagesOf("#declare S = seed(123);\n"
                         "#debug concat(str(rand(S),0,10), \" \", str(rand(S),0,10), \" \", str(rand(S),0,10))"),
              "0.9047729822 0.9951378689 0.5186665930");
    // A seed of zero must start a usable stream too: its first draw is tiny but not 0, and the
    // second is of ordinary size.
    EXPECT_EQ(messagesOf("#declare S = seed(0); #debug concat(str(rand(S),0,10), \" \", str(rand(S),0,10))"),
              "0.0000028743 0.4665636845");
    // Covers a seed that is both negative and fractional; ten decimals leave no room for a
    // generator that is merely similar.
    EXPECT_EQ(messagesOf("#declare S = seed(-5.7); #debug concat(str(rand(S),0,10), \" \", str(rand(S),0,10))"),
              "0.8900528701 0.3637761160");
    // The 1000th draw, as POV-Ray 3.7 printed it: the whole state carries on.
    const struct {
        // Kept as text since it is pasted into the scene. The last one, 2147483647, is the largest
        // signed 32-bit integer and so tests the edge of the seed range.
        const char* seed;
        const char* draw1000;
    } far[] = {{"1", "0.056658311"}, {"42", "0.512510852"}, {"-7", "0.796979767"}, {"2147483647", "0.241738675"}};
    // The loop throws away 999 draws and the #debug prints the next one. A small error in the
    // state carried from draw to draw could pass the two or three draws above but would show up
    // here.
    for (const auto& c : far)
        EXPECT_EQ(messagesOf(std::string("#declare S = seed(") + c.seed +
                             "); #for (I, 1, 999) #declare X = rand(S); #end #debug str(rand(S),0,9)"),
                  c.draw1000)
            << c.seed;
    // Streams are independent.
    EXPECT_EQ(messagesOf("#declare A = seed(123); #declare B = seed(0); #declare X = rand(B);"
                         "#debug str(rand(A),0,10)"),
              "0.9047729822");
}

// A thin object asked about is put at a sound size as the scene's objects
// are; its extents, inside and trace then answer as POV-Ray 3.7 did.
TEST(PovrayExpressions, QueriesOfThinSolids)
{
    // The radius of 0.01 shows in each part of the output: in the extents in x and z, in "10" for
    // points at 0.005 (inside) and 0.02 (outside), and in the hit at x = 0.01 for a ray coming
    // from x = 1. N is declared first because trace stores the normal in a variable that must
    // exist.
    EXPECT_EQ(messagesOf("#declare C = cylinder { 0, y, 0.01 }\n"
                         "#debug vstr(3, max_extent(C), \",\", 0, 4)\n"
                         "#debug concat(\" \", str(inside(C, <0.005, 0.5, 0>), 0, 0), str(inside(C, <0.02, 0.5, 0>), 0, 0))\n"
                         "#local N = <0, 0, 0>;\n"
                         "#debug concat(\" \", vstr(3, trace(C, <1, 0.5, 0>, -x, N), \",\", 0, 4))"),
              "0.0100,1.0000,0.0100 10 0.0100,0.5000,0.0000");
}

// A ray meets every member of a union, also where one lies inside another;
// a merge only where its outer surface is. Printed by POV-Ray 3.7 for the
// same scene.
TEST(PovrayExpressions, TraceMeetsTheMembersOfAUnion)
{
    // The rays start inside both boxes. After the shift by x the inner box spans 0.5 to 1.5 and
    // the outer one 0 to 2, so the union answers 1.50 and the merge 2.00. O and D repeat this
    // under rotation, scaling and nesting: in D the inner half width 0.5 is halved in y, then
    // turned onto x, giving 0.25. The printed normal component points out of the box that was hit.
    EXPECT_EQ(messagesOf("#declare U = union { box { -1, 1 } box { -0.5, 0.5 } translate x }\n"
                         "#declare M = merge { box { -1, 1 } box { -0.5, 0.5 } translate x }\n"
                         "#declare O = object { U rotate z * 90 }\n"
                         "#declare D = union { union { box { -1, 1 } box { -0.5, 0.5 } scale <1, 0.5, 1> "
                         "rotate z * 90 } translate 2 * y }\n"
                         "#declare N = <0, 0, 0>;\n"
                         "#debug concat(vstr(3, trace(U, <1, 0, 0>, x, N), \",\", 0, 2), \" \", str(N.x, 0, 0))\n"
                         "#debug concat(\" \", vstr(3, trace(M, <1, 0, 0>, x, N), \",\", 0, 2), \" \", str(N.x, 0, 0))\n"
                         "#debug concat(\" \", vstr(3, trace(O, <0, 1, 0>, -y, N), \",\", 0, 2), \" \", str(N.y, 0, 0))\n"
                         "#debug concat(\" \", vstr(3, trace(D, <0, 2, 0>, x, N), \",\", 0, 2), \" \", str(N.x, 0, 0))"),
              "1.50,0.00,0.00 1 2.00,0.00,0.00 1 0.00,0.50,0.00 -1 0.25,2.00,0.00 1");
}

// Spline values printed by POV-Ray 3.7 for the same points: inside the
// range, between two points, and held beyond either end (a cubic spline
// runs from its second point to its last but one).
TEST(PovrayExpressions, SplinesEvaluateAsPovrayDoes)
{
    // The linear row can be checked by hand: 1.75 lies 0.375 of the way from time 1 to time 3, so
    // <1,2,0> and <2,0,1> mix to <1.375, 1.25, 0.375>.
    const struct {
        const char* kind;
        const char* values; // at -1, 1.75, 3.5, 5.25 and 7
    } cases[] = {
        {"linear_spline", "0.000000,0.000000,0.000000 1.375000,1.250000,0.375000 3.500000,0.500000,0.500000 "
                          "3.750000,2.250000,1.875000 3.000000,3.000000,3.000000"},
        {"quadratic_spline", "0.000000,0.000000,0.000000 1.531250,2.187500,0.218750 3.291667,0.333333,0.625000 "
                             "5.000000,2.250000,1.093750 3.000000,3.000000,3.000000"},
        {"cubic_spline", "1.000000,2.000000,0.000000 1.228516,1.513672,0.433594 3.593750,0.375000,0.437500 "
                         "5.000000,1.000000,0.000000 5.000000,1.000000,0.000000"},
        {"natural_spline", "0.000000,0.000000,0.000000 0.997921,1.558090,0.563067 3.548387,0.318548,0.469758 "
                           "4.747984,2.374748,1.251260 3.000000,3.000000,3.000000"},
    };
    // The first two values come from calling S and the array element A[0] directly, which also
    // shows that a spline can be called through an array. The loop adds 3.5, 5.25 and 7, then
    // stops at 8.75.
    for (const auto& c : cases) {
        // The points out of order: they are taken by time.
        const std::string scene = std::string("#declare S = spline { ") + c.kind +
                                  " 0, <0,0,0> 1, <1,2,0> 4, <5,1,0> 3, <2,0,1> 6, <3,3,3> }\n"
                                  "#declare A = array[1] { S }\n"
                                  "#debug concat(vstr(3, S(-1), \",\", 0, 6), \" \", vstr(3, A[0](1.75), \",\", 0, 6))\n"
                                  "#declare T = 3.5;\n"
                                  "#while (T < 8)\n"
                                  "  #debug concat(\" \", vstr(3, S(T), \",\", 0, 6))\n"
                                  "  #declare T = T + 1.75;\n"
                                  "#end\n";
        EXPECT_EQ(messagesOf(scene), c.values) << c.kind;
    }
    // A function with a spline body, a spline evaluated as another kind, a
    // spline built on a declared one, and the default kind.
    EXPECT_EQ(messagesOf("#declare F = function { spline { cubic_spline -1, <0,0,0> 0, <0,1,0> 1, <1,2,0> "
                         "2, <3,3,0> } }\n"
                         "#declare S = spline { 0, <0,0> 2, <1,2> }\n"
                         "#declare U = spline { S 4, <3,2> }\n"
                         "#debug concat(str(F(0.5).y, 0, 4), \" \", vstr(2, S(1.5), \",\", 0, 3), \" \","
                         " vstr(2, S(1, natural_spline), \",\", 0, 3), \" \", vstr(2, U(3), \",\", 0, 3))"),
              "1.5000 0.750,1.500 0.500,1.000 2.000,2.000");
    EXPECT_EQ(errorOf("#declare S = spline { linear_spline }\n#declare A = S(1);"),
              "test.pov:2:14: the spline has no points");
    // The column is that of the word in the second argument, not of the call.
    EXPECT_EQ(errorOf("#declare S = spline { 0, 1 1, 2 }\n#declare A = S(1, bezier_spline);"),
              "test.pov:2:19: a spline kind expected");
}

// Functions with a pattern body: the documented patterns at six points,
// printed by POV-Ray 3.7 for the same scene.
TEST(PovrayExpressions, PatternFunctionsEvaluateAsPovrayDoes)
{
    // Some rows follow directly from the coordinates. "gradient x" is the fractional part of x,
    // taken upwards for negatives, so -0.3 gives 0.7 and -2.2 gives 0.8. "planar" is 1 - |y| and
    // stays at 0 from there on, as for y = 1.3. With scale and translate the point is carried back
    // first: y = 0.2 becomes (0.2 - 0.5) / 2 = -0.15, hence 0.85.
    const struct {
        const char* pattern;
        // Six values in the order of the points in Q below, separated by single blanks.
        const char* values;
    } cases[] = {
        {"gradient x", "0.3000 0.7000 0.7000 0.8000 0.5000 0.1000"},
        {"gradient <1, 2, 0>", "0.3130 0.4919 0.4025 0.1789 0.6708 0.2397"},
        {"planar", "0.8000 0.3000 0.6000 0.0000 0.5000 0.1000"},
        {"spherical", "0.6258 0.1398 0.0000 0.0000 0.1340 0.0461"},
        {"boxed", "0.7000 0.3000 0.0000 0.0000 0.5000 0.1000"},
        {"onion", "0.3742 0.8602 0.7578 0.6249 0.8660 0.9539"},
        {"checker", "0.0000 1.0000 0.0000 1.0000 0.0000 1.0000"},
        {"cylindrical", "0.6838 0.5000 0.0000 0.0000 0.2929 0.6838"},
        {"radial", "0.9488 0.6476 0.9814 0.4576 0.8750 0.8012"},
        {"gradient y scale 2 translate 0.5 * y", "0.8500 0.1000 0.5500 0.4000 0.0000 0.3000"},
        // The value of the pigment's pattern; its colour map is left aside.
        {"pigment_pattern { spherical color_map { [0 rgb 1] [1 rgb 0] } }",
         "0.6258 0.1398 0.0000 0.0000 0.1340 0.0461"},
    };
    for (const auto& c : cases) {
        // select(J - 5, " ", "") yields a blank while J is below 5 and an empty string at J = 5,
        // so the output has no trailing blank to upset the comparison.
        const std::string scene =
            std::string("#declare P = function { pattern { ") + c.pattern +
            " } }\n"
            "#declare Q = array[6] { <0.3, 0.2, 0.1>, <-0.3, 0.7, 0.4>, <1.7, -0.4, 0.2>, <-2.2, 1.3, -0.6>,"
            " <0.5, 0.5, 0.5>, <0.1, -0.9, 0.3> }\n"
            "#for (J, 0, 5) #debug concat(str(P(Q[J].x, Q[J].y, Q[J].z), 0, 4), select(J - 5, \" \", \"\")) #end";
        EXPECT_EQ(messagesOf(scene), c.values) << c.pattern;
    }
}

// Noise-based patterns and vturbulence use a smooth noise of this reader's
// own: values between 0 and 1 (the pattern) that vary smoothly and are not
// constant, with one warning per kind, given where it is first evaluated.
TEST(PovrayExpressions, NoisePatternsAreApproximatedWithAWarning)
{
    // The noise has no reference values, so the scene reduces its demands to four flags. Lo and Hi
    // start at the wrong ends, 1 and 0, and close in on the range over 401 samples. Jump holds the
    // largest change for a step of 1e-4 in x. The last two flags ask that vturbulence changes
    // little nearby but differs far away, and that equal points give equal values.
    const std::string out = messagesOf(
        "#declare B = function { pattern { bozo scale <7, 1, 2> turbulence 0.3 } }\n"
        "#declare G = function { pattern { granite } }\n" // never evaluated: no warning
        "#declare F = function { pattern { gradient x frequency 2 } }\n"
        "#declare E = F(0.2, 0, 0) + F(0.3, 0, 0);\n"
        "#declare Lo = 1; #declare Hi = 0; #declare Jump = 0;\n"
        "#for (I, 0, 400)\n"
        "  #declare V = B(I * 0.37, I * 0.05, -I * 0.11);\n"
        "  #declare Lo = min(Lo, V); #declare Hi = max(Hi, V);\n"
        "  #declare Jump = max(Jump, abs(B(I * 0.37 + 1e-4, I * 0.05, -I * 0.11) - V));\n"
        "#end\n"
        "#declare T = vturbulence(2, 0.5, 6, <0.3, 0.2, 0.1>);\n"
        "#declare U = vturbulence(2, 0.5, 6, <0.3, 0.2, 0.1001>);\n"
        "#declare W = vturbulence(2, 0.5, 6, <4.3, -1.2, 0.7>);\n"
        "#debug concat(str(Lo >= 0 & Hi <= 1 & Hi - Lo > 0.3, 0, 0), str(Jump < 0.01, 0, 0),"
        " str(vlength(U - T) < 0.01 & vlength(W - T) > 0.01, 0, 0), str(B(1, 2, 3) = B(1, 2, 3), 0, 0))\n"
        "#declare X = vturbulence(2, 0.5, 6, <1, 1, 1>);\n");
    EXPECT_EQ(out, "warning: test.pov:3:46: a pattern with frequency is approximated\n"
                   "warning: test.pov:1:35: bozo is approximated\n"
                   "warning: test.pov:1:56: turbulence is approximated\n"
                   "warning: test.pov:11:14: vturbulence is approximated\n"
                   "1111");
}

// A function without a parameter list takes x, y and z, so G(1, 2, 3) is 1 + 20 + 300 = 321. A
// transform function returns a vector: <1, 0, 0> turned by 90 degrees about z is <0, 1, 0>, and
// moved by x it is <1, 1, 0>.
TEST(PovrayExpressions, UserFunctionsAndQueriesOfSolids)
{
    // Printed by POV-Ray 3.7 for the same scene (the solid queries to three
    // places, where the 16-step sphere agrees with the true one).
    EXPECT_EQ(messagesOf("#declare F = function(a, b) { a * a + b }\n"
                         "#declare G = function { x + y * 10 + z * 100 }\n"
                         "#declare T = function { transform { rotate z * 90 translate x } }\n"
                         "#debug concat(str(F(3, 1), 0, 0), \" \", str(G(1, 2, 3), 0, 0), \" \","
                         " vstr(3, T(1, 0, 0), \",\", 0, 0), \" \", str(F(2, 0) * 2, 0, 0))\n"
                         "#declare B = sphere { 0, 1 }\n"
                         "#declare P = trace(B, <-5, 0, 0>, x);\n"
                         "#debug concat(\" \", vstr(3, P, \",\", 0, 3), \" \", str(inside(B, <0.5, 0, 0>), 0, 0),"
                         " str(inside(B, <1.5, 0, 0>), 0, 0), \" \", vstr(3, max_extent(B), \",\", 0, 2))"),
              "10 321 1,1,0 8 -1.000,0.000,0.000 10 1.00,1.00,1.00");
    EXPECT_EQ(errorOf("#declare F = function { internal(3) }\n#declare A = F(1, 2, 3);"),
              "test.pov:1:25: the function's internal body is not evaluated");
}

TEST(PovrayExpressions, ComparisonsNeedParentheses)
{
    // As in POV-Ray, "1 < 2" at the top level is 1 followed by something
    // else, so a declaration of it misses its semicolon.
    EXPECT_NE(errorOf("#declare A = 1 < 2;"), "");
    // This is the very comparison that fails above, in the same place after "#declare V =", so the
    // parentheses alone make the difference.
    EXPECT_EQ(floatOf("(1 < 2)"), "1.000000");
}

// The whole message is compared, position included. The column marks the part at fault: the
// operator for a type clash, the function name for wrong arguments, the index itself when out of
// range, but the array's name when the element was not set.
TEST(PovrayExpressions, Errors)
{
    const struct {
        const char* scene;
        const char* message;
    } cases[] = {
        {"#declare A = B;", "test.pov:1:14: undeclared identifier 'B'"},
        {"#declare A = \"s\" + 1;", "test.pov:1:18: cannot apply '+' to string and float"},
        {"#declare A = sqrt(1, 2);", "test.pov:1:14: sqrt takes 1 arguments, 2 given"},
        {"#declare A = <1>;", "test.pov:1:14: a vector has 2 to 5 components, not 1"},
        {"#declare A = array[2]; #declare B = A[2];", "test.pov:1:39: array index 2 is out of range 0..1"},
        {"#declare A = array[2]; #declare B = A[1];", "test.pov:1:37: the array element of 'A' is not initialised"},
        {"#declare A = array[1e9];", "test.pov:1:20: array size 1e+09 is not between 1 and 10000000"},
        {"#declare A = rand(0);", "test.pov:1:14: rand needs a stream made by seed"},
        {"#declare A = x.q;", "test.pov:1:16: unknown component '.q'"},
        {"#if (x) #end", "test.pov:1:5: float expected, found vector"},
        {"#declare A = substr(\"abc\", 3, 5);", "test.pov:1:14: substr(\"abc\", 3, 5) is outside the string"},
    };
    // errorOf returns the message as text, so a scene that raises no error would show up as a
    // mismatch as well.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.scene), c.message) << c.scene;
}

TEST(PovrayExpressions, DeepNestingIsRefused)
{
    // 100000 balanced parentheses around a 1 form a valid expression, so depth is the sole reason
    // to refuse it. Without a limit, a parser that recurses per level could run out of stack and
    // take the test program down.
    const std::string deep = "#declare A = " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";";
    // Searches for part of the message so that the limit can change without breaking the test.
    EXPECT_NE(errorOf(deep).find("nested deeper than"), std::string::npos);
    // These blocks are not closed, so the depth error has to come before the end of the scene is
    // reached and reported.
    std::string blocks;
    for (int i = 0; i < 20000; ++i)
        blocks += "#default { ";
    EXPECT_NE(errorOf(blocks).find("nested deeper than"), std::string::npos);
    // Calls nested in macro arguments form another way to go deep, again left unclosed; M simply
    // returns its argument.
    std::string macros = "#macro M(A) A #end #declare X = ";
    for (int i = 0; i < 20000; ++i)
        macros += "M(";
    EXPECT_NE(errorOf(macros).find("nested deeper than"), std::string::npos);
}

} // namespace
