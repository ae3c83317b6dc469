// SPDX-License-Identifier: MIT
#include "Symbols.h"

#include <string_view>
#include <unordered_map>

namespace tex {

namespace {

// Maps math command names and typed characters to a code point plus an atom class. The kSymbols
// array is the source for commands: findSymbol looks a name up in a hash table built from it, and
// classByCodePoint inverts it so that typed characters beyond ASCII can share the class of a
// command. mathCharacter uses that inverse above ASCII and its own switch below. Both maps are
// built on first use and stay unchanged afterwards. isDelimiterCodePoint stands apart, with a
// hand-kept list that does not consult the array.
constexpr AtomType O = AtomType::Ord;
constexpr AtomType B = AtomType::Bin;
constexpr AtomType R = AtomType::Rel;
constexpr AtomType L = AtomType::Open;
constexpr AtomType C = AtomType::Close;
// In the array only \cdotp, \colon and \ldotp are punctuation; the typed comma and semicolon get
// this class from mathCharacter.
constexpr AtomType P = AtomType::Punct;
// Used for the horizontal and diagonal dots; the vertical dots are ordinary atoms.
constexpr AtomType I = AtomType::Inner;

// One row of the symbol array, kept to plain literal types so that the whole array can be
// constexpr.
struct Entry {
    // The command name without its backslash. It points at a string literal, which lives as long
    // as the program, so the lookup table can view it without copying.
    const char16_t* name;
    char32_t cp;
    // The class belongs to the command and not to the character: \lvert and \rvert share U+007C
    // but open and close.
    AtomType type;
};

// Row order matters in two places. Of rows with the same name, the first is the one findSymbol
// returns. Of rows that share a code point beyond ASCII, the first that is not ordinary decides
// the class of the typed character: U+22C5 comes from \cdot as a binary operator, although \cdotp
// later lists it as punctuation. A new row for an existing character therefore belongs after the
// row whose class typed input should keep.
constexpr Entry kSymbols[] = {
    // Greek: base letters; the parser maps them to the italic or bold alphabets.
    {u"alpha", 0x3B1, O},
    {u"beta", 0x3B2, O},
    {u"gamma", 0x3B3, O},
    {u"delta", 0x3B4, O},
    {u"epsilon", 0x3F5, O},
    {u"varepsilon", 0x3B5, O},
    {u"zeta", 0x3B6, O},
    {u"eta", 0x3B7, O},
    {u"theta", 0x3B8, O},
    {u"vartheta", 0x3D1, O},
    {u"iota", 0x3B9, O},
    {u"kappa", 0x3BA, O},
    {u"varkappa", 0x3F0, O},
    {u"lambda", 0x3BB, O},
    {u"mu", 0x3BC, O},
    {u"nu", 0x3BD, O},
    {u"xi", 0x3BE, O},
    {u"omicron", 0x3BF, O},
    {u"pi", 0x3C0, O},
    {u"varpi", 0x3D6, O},
    {u"rho", 0x3C1, O},
    {u"varrho", 0x3F1, O},
    {u"sigma", 0x3C3, O},
    {u"varsigma", 0x3C2, O},
    {u"tau", 0x3C4, O},
    {u"upsilon", 0x3C5, O},
    {u"phi", 0x3D5, O},
    {u"varphi", 0x3C6, O},
    {u"chi", 0x3C7, O},
    {u"psi", 0x3C8, O},
    {u"omega", 0x3C9, O},
    {u"Gamma", 0x393, O},
    {u"Delta", 0x394, O},
    {u"Theta", 0x398, O},
    {u"Lambda", 0x39B, O},
    {u"Xi", 0x39E, O},
    {u"Pi", 0x3A0, O},
    {u"Sigma", 0x3A3, O},
    {u"Upsilon", 0x3A5, O},
    {u"Phi", 0x3A6, O},
    {u"Psi", 0x3A8, O},
    {u"Omega", 0x3A9, O},
    {u"digamma", 0x3DD, O},
    {u"varGamma", 0x1D6E4, O},
    {u"varDelta", 0x1D6E5, O},
    {u"varTheta", 0x1D6E9, O},
    {u"varLambda", 0x1D6EC, O},
    {u"varXi", 0x1D6EF, O},
    {u"varPi", 0x1D6F1, O},
    {u"varSigma", 0x1D6F4, O},
    {u"varUpsilon", 0x1D6F6, O},
    {u"varPhi", 0x1D6F7, O},
    {u"varPsi", 0x1D6F9, O},
    {u"varOmega", 0x1D6FA, O},
    // Capitals that look Latin.
    {u"Alpha", 0x391, O},
    {u"Beta", 0x392, O},
    {u"Epsilon", 0x395, O},
    {u"Zeta", 0x396, O},
    {u"Eta", 0x397, O},
    {u"Iota", 0x399, O},
    {u"Kappa", 0x39A, O},
    {u"Mu", 0x39C, O},
    {u"Nu", 0x39D, O},
    {u"Omicron", 0x39F, O},
    {u"Rho", 0x3A1, O},
    {u"Tau", 0x3A4, O},
    {u"Chi", 0x3A7, O},
    // Ordinary symbols.
    {u"infty", 0x221E, O},
    {u"nabla", 0x2207, O},
    {u"partial", 0x1D715, O},
    {u"forall", 0x2200, O},
    {u"exists", 0x2203, O},
    {u"nexists", 0x2204, O},
    {u"emptyset", 0x2205, O},
    {u"varnothing", 0x2205, O},
    {u"neg", 0xAC, O},
    {u"lnot", 0xAC, O},
    {u"hbar", 0x210F, O},
    {u"hslash", 0x210F, O},
    {u"ell", 0x2113, O},
    {u"wp", 0x2118, O},
    {u"Re", 0x211C, O},
    {u"Im", 0x2111, O},
    {u"aleph", 0x2135, O},
    {u"beth", 0x2136, O},
    {u"gimel", 0x2137, O},
    {u"angle", 0x2220, O},
    {u"measuredangle", 0x2221, O},
    {u"triangle", 0x25B3, O},
    {u"prime", 0x2032, O},
    {u"top", 0x22A4, O},
    {u"bot", 0x22A5, O},
    {u"flat", 0x266D, O},
    {u"natural", 0x266E, O},
    {u"sharp", 0x266F, O},
    {u"clubsuit", 0x2663, O},
    {u"diamondsuit", 0x2662, O},
    {u"heartsuit", 0x2661, O},
    {u"spadesuit", 0x2660, O},
    {u"surd", 0x221A, O},
    {u"backslash", 0x5C, O},
    {u"Box", 0x25A1, O},
    {u"square", 0x25A1, O},
    {u"blacksquare", 0x25A0, O},
    {u"imath", 0x1D6A4, O},
    {u"jmath", 0x1D6A5, O},
    {u"degree", 0xB0, O},
    {u"checkmark", 0x2713, O},
    {u"complement", 0x2201, O},
    {u"mho", 0x2127, O},
    {u"eth", 0xF0, O},
    {u"S", 0xA7, O},
    {u"P", 0xB6, O},
    {u"copyright", 0xA9, O},
    {u"pounds", 0xA3, O},
    {u"vdots", 0x22EE, O},
    {u"|", 0x2016, O},
    {u"vert", 0x7C, O},
    {u"Vert", 0x2016, O},
    {u"mid", 0x2223, R},
    {u"lozenge", 0x25CA, O},
    {u"blacktriangle", 0x25B4, O},
    {u"bigstar", 0x2605, O},
    {u"diagup", 0x2571, O},
    {u"diagdown", 0x2572, O},
    {u"Finv", 0x2132, O},
    {u"Game", 0x2141, O},
    {u"ldots", 0x2026, I},
    {u"cdots", 0x22EF, I},
    {u"ddots", 0x22F1, I},

    {u"dotsc", 0x2026, I},
    {u"dotsb", 0x22EF, I},
    {u"dotsm", 0x22EF, I},
    {u"dotsi", 0x22EF, I},
    {u"dotso", 0x2026, I},
    {u"textellipsis", 0x2026, I},
    {u"%", 0x25, O},
    {u"$", 0x24, O},
    {u"#", 0x23, O},
    {u"&", 0x26, O},
    {u"_", 0x5F, O},
    // Binary operators.
    {u"pm", 0xB1, B},
    {u"mp", 0x2213, B},
    {u"times", 0xD7, B},
    {u"div", 0xF7, B},
    {u"cdot", 0x22C5, B},
    {u"ast", 0x2217, B},
    {u"star", 0x22C6, B},
    {u"circ", 0x2218, B},
    {u"bullet", 0x2219, B},
    {u"oplus", 0x2295, B},
    {u"ominus", 0x2296, B},
    {u"otimes", 0x2297, B},
    {u"oslash", 0x2298, B},
    {u"odot", 0x2299, B},
    {u"cup", 0x222A, B},
    {u"cap", 0x2229, B},
    {u"uplus", 0x228E, B},
    {u"sqcup", 0x2294, B},
    {u"sqcap", 0x2293, B},
    {u"vee", 0x2228, B},
    {u"lor", 0x2228, B},
    {u"wedge", 0x2227, B},
    {u"land", 0x2227, B},
    {u"setminus", 0x2216, B},
    {u"smallsetminus", 0x2216, B},
    {u"wr", 0x2240, B},
    {u"diamond", 0x22C4, B},
    {u"bigtriangleup", 0x25B3, B},
    {u"bigtriangledown", 0x25BD, B},
    {u"triangleleft", 0x25C3, B},
    {u"triangleright", 0x25B9, B},
    {u"dagger", 0x2020, B},
    {u"ddagger", 0x2021, B},
    {u"amalg", 0x2A3F, B},
    {u"boxplus", 0x229E, B},
    {u"boxminus", 0x229F, B},
    {u"boxtimes", 0x22A0, B},
    {u"boxdot", 0x22A1, B},
    {u"circledast", 0x229B, B},
    {u"circledcirc", 0x229A, B},
    {u"dotplus", 0x2214, B},
    {u"ltimes", 0x22C9, B},
    {u"rtimes", 0x22CA, B},
    {u"barwedge", 0x22BC, B},
    {u"veebar", 0x22BB, B},
    {u"curlyvee", 0x22CE, B},
    {u"curlywedge", 0x22CF, B},
    {u"intercal", 0x22BA, B},
    {u"centerdot", 0x22C5, B},
    {u"bigcirc", 0x25EF, B},
    {u"lhd", 0x22B2, B},
    {u"rhd", 0x22B3, B},
    {u"unlhd", 0x22B4, B},
    {u"unrhd", 0x22B5, B},
    {u"divideontimes", 0x22C7, B},
    {u"cdotp", 0x22C5, P},
    // Relations.
    {u"leq", 0x2264, R},
    {u"le", 0x2264, R},
    {u"geq", 0x2265, R},
    {u"ge", 0x2265, R},
    {u"neq", 0x2260, R},
    {u"ne", 0x2260, R},
    {u"equiv", 0x2261, R},
    {u"approx", 0x2248, R},
    {u"sim", 0x223C, R},
    {u"simeq", 0x2243, R},
    {u"cong", 0x2245, R},
    {u"propto", 0x221D, R},
    {u"ll", 0x226A, R},
    {u"gg", 0x226B, R},
    {u"subset", 0x2282, R},
    {u"supset", 0x2283, R},
    {u"subseteq", 0x2286, R},
    {u"supseteq", 0x2287, R},
    {u"subsetneq", 0x228A, R},
    {u"supsetneq", 0x228B, R},
    {u"in", 0x2208, R},
    {u"ni", 0x220B, R},
    {u"owns", 0x220B, R},
    {u"notin", 0x2209, R},
    {u"parallel", 0x2225, R},
    {u"nmid", 0x2224, R},
    {u"nparallel", 0x2226, R},
    {u"perp", 0x27C2, R},
    {u"models", 0x22A8, R},
    {u"vdash", 0x22A2, R},
    {u"dashv", 0x22A3, R},
    {u"asymp", 0x224D, R},
    {u"doteq", 0x2250, R},
    {u"prec", 0x227A, R},
    {u"succ", 0x227B, R},
    {u"preceq", 0x2AAF, R},
    {u"succeq", 0x2AB0, R},
    {u"sqsubseteq", 0x2291, R},
    {u"sqsupseteq", 0x2292, R},
    {u"sqsubset", 0x228F, R},
    {u"sqsupset", 0x2290, R},
    {u"bowtie", 0x22C8, R},
    {u"Join", 0x22C8, R},
    {u"smile", 0x2323, R},
    {u"frown", 0x2322, R},
    {u"leqslant", 0x2A7D, R},
    {u"geqslant", 0x2A7E, R},
    {u"lesssim", 0x2272, R},
    {u"gtrsim", 0x2273, R},
    {u"nleq", 0x2270, R},
    {u"ngeq", 0x2271, R},
    {u"nless", 0x226E, R},
    {u"ngtr", 0x226F, R},
    {u"nsim", 0x2241, R},
    {u"ncong", 0x2247, R},
    {u"nsubseteq", 0x2288, R},
    {u"nsupseteq", 0x2289, R},
    {u"approxeq", 0x224A, R},
    {u"thicksim", 0x223C, R},
    {u"thickapprox", 0x2248, R},
    {u"backsim", 0x223D, R},
    {u"triangleq", 0x225C, R},
    {u"coloneqq", 0x2254, R},
    {u"eqqcolon", 0x2255, R},
    {u"coloneq", 0x2254, R},
    {u"lll", 0x22D8, R},
    {u"ggg", 0x22D9, R},
    {u"lessgtr", 0x2276, R},
    {u"gtrless", 0x2277, R},
    {u"leqq", 0x2266, R},
    {u"geqq", 0x2267, R},
    {u"therefore", 0x2234, R},
    {u"because", 0x2235, R},
    {u"vDash", 0x22A8, R},
    {u"Vdash", 0x22A9, R},
    {u"nvdash", 0x22AC, R},
    {u"nvDash", 0x22AD, R},
    {u"Subset", 0x22D0, R},
    {u"Supset", 0x22D1, R},
    {u"risingdotseq", 0x2253, R},
    {u"fallingdotseq", 0x2252, R},
    {u"eqcirc", 0x2256, R},
    {u"circeq", 0x2257, R},
    {u"bumpeq", 0x224F, R},
    {u"Bumpeq", 0x224E, R},
    {u"varpropto", 0x221D, R},
    {u"pitchfork", 0x22D4, R},
    {u"between", 0x226C, R},
    {u"shortmid", 0x2223, R},
    {u"shortparallel", 0x2225, R},
    {u"vartriangleleft", 0x22B2, R},
    {u"vartriangleright", 0x22B3, R},
    {u"trianglelefteq", 0x22B4, R},
    {u"trianglerighteq", 0x22B5, R},
    {u"precsim", 0x227E, R},
    {u"succsim", 0x227F, R},
    {u"nprec", 0x2280, R},
    {u"nsucc", 0x2281, R},
    {u"lneq", 0x2A87, R},
    {u"gneq", 0x2A88, R},
    {u"lneqq", 0x2268, R},
    {u"gneqq", 0x2269, R},
    {u"nleqslant", 0x2A7D, R},
    {u"ngeqslant", 0x2A7E, R},
    {u"simeq", 0x2243, R},
    {u"eqsim", 0x2242, R},
    {u"dashrightarrow", 0x21E2, R},
    {u"dashleftarrow", 0x21E0, R},
    {u"nsubset", 0x2284, R},
    {u"nsupset", 0x2285, R},
    {u"Colon", 0x2237, R},
    // Arrows.
    {u"leftarrow", 0x2190, R},
    {u"gets", 0x2190, R},
    {u"rightarrow", 0x2192, R},
    {u"to", 0x2192, R},
    {u"uparrow", 0x2191, R},
    {u"downarrow", 0x2193, R},
    {u"leftrightarrow", 0x2194, R},
    {u"updownarrow", 0x2195, R},
    {u"nearrow", 0x2197, R},
    {u"searrow", 0x2198, R},
    {u"swarrow", 0x2199, R},
    {u"nwarrow", 0x2196, R},
    {u"Leftarrow", 0x21D0, R},
    {u"Rightarrow", 0x21D2, R},
    {u"Uparrow", 0x21D1, R},
    {u"Downarrow", 0x21D3, R},
    {u"Leftrightarrow", 0x21D4, R},
    {u"Updownarrow", 0x21D5, R},
    {u"longleftarrow", 0x27F5, R},
    {u"longrightarrow", 0x27F6, R},
    {u"longleftrightarrow", 0x27F7, R},
    {u"Longleftarrow", 0x27F8, R},
    {u"Longrightarrow", 0x27F9, R},
    {u"Longleftrightarrow", 0x27FA, R},
    {u"mapsto", 0x21A6, R},
    {u"longmapsto", 0x27FC, R},
    {u"hookleftarrow", 0x21A9, R},
    {u"hookrightarrow", 0x21AA, R},
    {u"leftharpoonup", 0x21BC, R},
    {u"leftharpoondown", 0x21BD, R},
    {u"rightharpoonup", 0x21C0, R},
    {u"rightharpoondown", 0x21C1, R},
    {u"rightleftharpoons", 0x21CC, R},
    {u"leftrightharpoons", 0x21CB, R},
    {u"leadsto", 0x21DD, R},
    {u"rightsquigarrow", 0x21DD, R},
    {u"twoheadrightarrow", 0x21A0, R},
    {u"twoheadleftarrow", 0x219E, R},
    {u"rightrightarrows", 0x21C9, R},
    {u"leftleftarrows", 0x21C7, R},
    {u"rightleftarrows", 0x21C4, R},
    {u"leftrightarrows", 0x21C6, R},
    {u"upharpoonright", 0x21BE, R},
    {u"upharpoonleft", 0x21BF, R},
    {u"downharpoonright", 0x21C2, R},
    {u"downharpoonleft", 0x21C3, R},
    {u"curvearrowright", 0x21B7, R},
    {u"curvearrowleft", 0x21B6, R},
    {u"circlearrowright", 0x21BB, R},
    {u"circlearrowleft", 0x21BA, R},
    {u"nleftarrow", 0x219A, R},
    {u"nrightarrow", 0x219B, R},
    {u"nLeftarrow", 0x21CD, R},
    {u"nRightarrow", 0x21CF, R},
    {u"nleftrightarrow", 0x21AE, R},
    {u"nLeftrightarrow", 0x21CE, R},
    {u"Lsh", 0x21B0, R},
    {u"Rsh", 0x21B1, R},
    {u"looparrowright", 0x21AC, R},
    {u"looparrowleft", 0x21AB, R},
    {u"restriction", 0x21BE, R},
    {u"multimap", 0x22B8, R},
    {u"upuparrows", 0x21C8, R},
    {u"downdownarrows", 0x21CA, R},
    // Delimiters.
    {u"{", 0x7B, L},
    {u"}", 0x7D, C},
    {u"lbrace", 0x7B, L},
    {u"rbrace", 0x7D, C},
    {u"lbrack", 0x5B, L},
    {u"rbrack", 0x5D, C},
    {u"langle", 0x27E8, L},
    {u"rangle", 0x27E9, C},
    {u"lfloor", 0x230A, L},
    {u"rfloor", 0x230B, C},
    {u"lceil", 0x2308, L},
    {u"rceil", 0x2309, C},
    {u"lvert", 0x7C, L},
    {u"rvert", 0x7C, C},
    {u"lVert", 0x2016, L},
    {u"rVert", 0x2016, C},
    {u"lgroup", 0x27EE, L},
    {u"rgroup", 0x27EF, C},
    {u"ulcorner", 0x231C, L},
    {u"urcorner", 0x231D, C},
    {u"llcorner", 0x231E, L},
    {u"lrcorner", 0x231F, C},
    {u"llbracket", 0x27E6, L},
    {u"rrbracket", 0x27E7, C},
    {u"lmoustache", 0x23B0, L},
    {u"rmoustache", 0x23B1, C},
    // Punctuation.
    {u"colon", 0x3A, P},
    {u"ldotp", 0x2E, P},
    // The rest of the AMS set and text symbols that formulas use in math mode too.
    {u"And", 0x26, B},
    {u"Cap", 0x22D2, B},
    {u"Cup", 0x22D3, B},
    {u"Diamond", 0x25CA, O},
    {u"Doteq", 0x2251, R},
    {u"Lleftarrow", 0x21DA, R},
    {u"Rrightarrow", 0x21DB, R},
    {u"Vvdash", 0x22AA, R},
    {u"backepsilon", 0x220D, R},
    {u"backprime", 0x2035, O},
    {u"backsimeq", 0x22CD, R},
    {u"blacklozenge", 0x29EB, O},
    {u"blacktriangledown", 0x25BC, O},
    {u"blacktriangleleft", 0x25C0, R},
    {u"blacktriangleright", 0x25B6, R},
    {u"circledR", 0xAE, O},
    {u"circledS", 0x24C8, O},
    {u"circleddash", 0x229D, B},
    {u"curlyeqprec", 0x22DE, R},
    {u"curlyeqsucc", 0x22DF, R},
    {u"dag", 0x2020, O},
    {u"daleth", 0x2138, O},
    {u"ddag", 0x2021, O},
    {u"doteqdot", 0x2251, R},
    {u"doublebarwedge", 0x2A5E, B},
    {u"doublecap", 0x22D2, B},
    {u"doublecup", 0x22D3, B},
    {u"eqslantgtr", 0x2A96, R},
    {u"eqslantless", 0x2A95, R},
    {u"gggtr", 0x22D9, R},
    {u"gnapprox", 0x2A8A, R},
    {u"gnsim", 0x22E7, R},
    {u"gtrapprox", 0x2A86, R},
    {u"gtrdot", 0x22D7, B},
    {u"gtreqless", 0x22DB, R},
    {u"gtreqqless", 0x2A8C, R},
    {u"imageof", 0x22B7, R},
    {u"leftarrowtail", 0x21A2, R},
    {u"leftrightsquigarrow", 0x21AD, R},
    {u"leftthreetimes", 0x22CB, B},
    {u"lessapprox", 0x2A85, R},
    {u"lessdot", 0x22D6, B},
    {u"lesseqgtr", 0x22DA, R},
    {u"lesseqqgtr", 0x2A8B, R},
    {u"llless", 0x22D8, R},
    {u"lnapprox", 0x2A89, R},
    {u"lnsim", 0x22E6, R},
    {u"lparen", 0x28, L},
    {u"maltese", 0x2720, O},
    {u"mathellipsis", 0x2026, I},
    {u"mathsterling", 0xA3, O},
    {u"nVDash", 0x22AF, R},
    {u"nVdash", 0x22AE, R},
    {u"npreceq", 0x22E0, R},
    {u"nsucceq", 0x22E1, R},
    {u"ntriangleleft", 0x22EA, R},
    {u"ntrianglelefteq", 0x22EC, R},
    {u"ntriangleright", 0x22EB, R},
    {u"ntrianglerighteq", 0x22ED, R},
    {u"origof", 0x22B6, R},
    {u"precapprox", 0x2AB7, R},
    {u"preccurlyeq", 0x227C, R},
    {u"precnapprox", 0x2AB9, R},
    {u"precneqq", 0x2AB5, R},
    {u"precnsim", 0x22E8, R},
    {u"rightarrowtail", 0x21A3, R},
    {u"rightthreetimes", 0x22CC, B},
    {u"rparen", 0x29, C},
    {u"smallfrown", 0x2322, R},
    {u"smallsmile", 0x2323, R},
    {u"sphericalangle", 0x2222, O},
    {u"subseteqq", 0x2AC5, R},
    {u"subsetneqq", 0x2ACB, R},
    {u"succapprox", 0x2AB8, R},
    {u"succcurlyeq", 0x227D, R},
    {u"succnapprox", 0x2ABA, R},
    {u"succneqq", 0x2AB6, R},
    {u"succnsim", 0x22E9, R},
    {u"supseteqq", 0x2AC6, R},
    {u"supsetneqq", 0x2ACC, R},
    {u"textasciicircum", 0x5E, O},
    {u"textbar", 0x7C, O},
    {u"textbardbl", 0x2225, O},
    {u"textbraceleft", 0x7B, O},
    {u"textbraceright", 0x7D, O},
    {u"textcircled", 0x25EF, O},
    {u"textdaggerdbl", 0x2021, O},
    {u"textdollar", 0x24, O},
    {u"textgreater", 0x3E, O},
    {u"textless", 0x3C, O},
    {u"textquotedblleft", 0x201C, O},
    {u"textquotedblright", 0x201D, O},
    {u"textsterling", 0xA3, O},
    {u"textunderscore", 0x5F, O},
    {u"triangledown", 0x25BD, O},
    {u"vartriangle", 0x25B3, R},
    {u"varvdots", 0x22EE, O},
    {u"yen", 0xA5, O},
};

using Table = std::unordered_map<std::u16string_view, Symbol>;

// Returns the name index over kSymbols. Handing out a const reference keeps callers from altering
// it, which the pointers given out by findSymbol depend on.
const Table& table() {
    // A function-local static is initialised once, on the first call, and the language makes that
    // step thread-safe; later calls only return the finished map.
    static const Table t = [] {
        Table m;
        // Reserving one slot per row avoids rehashing while the map fills.
        m.reserve(std::size(kSymbols));
        // emplace leaves an existing key alone, so a repeated name such as simeq is harmless and
        // the map may end up with fewer entries than the array has rows.
        for (const Entry& e : kSymbols)
            m.emplace(std::u16string_view(e.name), Symbol{e.cp, e.type});
        return m;
    }();
    return t;
}

} // namespace

// Looks up a command by its name without the backslash. The match is exact and case-sensitive, so
// Gamma and gamma are different symbols. An unknown name gives null, which callers must test
// before use; a returned pointer stays valid for as long as the static table exists, so callers
// must not delete it.
const Symbol* findSymbol(QStringView name) {
    const Table& t = table();
    // A QStringView need not end in a null character, so the length is passed explicitly. The key
    // is a view of the caller's text, which is enough because it is needed only during the search.
    auto it = t.find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
    return it == t.end() ? nullptr : &it->second;
}

// Characters typed directly (≤, ×, →) take the class their command has.
const std::unordered_map<char32_t, AtomType>& classByCodePoint() {
    // Built once on the first call, like the name table, and only read after that.
    static const std::unordered_map<char32_t, AtomType> m = [] {
        std::unordered_map<char32_t, AtomType> t;
        // Two kinds of row are left out. ASCII is decided by the switch in mathCharacter, where a
        // typed colon is a relation although \colon is punctuation. Ordinary symbols need no
        // entry, because mathCharacter treats a missing code point as ordinary. Skipping them also
        // lets a later row supply the class: U+25B3 is ordinary as \triangle, so its class comes
        // from \bigtriangleup, a binary operator.
        for (const Entry& e : kSymbols)
            if (e.cp > 0x7F && e.type != O)
                t.emplace(e.cp, e.type);
        // The real minus sign has no row in kSymbols, so it is added by hand. Without this a typed
        // U+2212 would come out as an ordinary atom, unlike the ASCII hyphen, which mathCharacter
        // turns into the same character as a binary operator.
        t[0x2212] = B;
        return t;
    }();
    return m;
}

// Gives a typed character its code point and class. It has no failure result: a character without
// a rule comes back unchanged as an ordinary atom. The code point returned can differ from the one
// passed in, so callers should draw the result and not their own input.
Symbol mathCharacter(char32_t ch) {
    if (ch > 0x7F) {
        // This has to come before the map lookup: U+00B7 is in no row, so it would otherwise stay
        // as it is and be classed as ordinary.
        if (ch == 0xB7) // a typed middle dot is \cdot
            return {0x22C5, B};
        // A typed U+2264 is found here as a relation, just as \leq is, and keeps its own code
        // point.
        const auto& m = classByCodePoint();
        const auto it = m.find(ch);
        return {ch, it == m.end() ? O : it->second};
    }
    switch (ch) {
    case U'+':
        return {ch, B};
    // The hyphen is replaced by the minus sign U+2212.
    case U'-':
        return {0x2212, B};
    // The asterisk becomes U+2217, the character that \ast gives, so both forms look and space
    // alike.
    case U'*':
        return {0x2217, B};
    // The angle signs are relations when typed in a formula, even though isDelimiterCodePoint also
    // accepts them as delimiters.
    case U'=':
    case U'<':
    case U'>':
    case U':':
        return {ch, R};
    case U'(':
    case U'[':
        return {ch, L};
    // The exclamation and question marks are classed with the closing brackets, so in n! + 1 the
    // plus follows a closing atom and can still act as a binary operator.
    case U')':
    case U']':
    case U'!':
    case U'?':
        return {ch, C};
    case U',':
    case U';':
        return {ch, P};
    // Letters, digits, the full stop, the slash and the vertical bar end up here. The bar stays
    // ordinary because a lone | does not tell whether it opens or closes; \lvert and \rvert do.
    default:
        return {ch, O};
    }
}

// Tells whether a code point may serve as a delimiter. The list covers each code point that
// kSymbols marks as opening or closing, and adds some of other classes, so the atom class cannot
// replace it. A new bracket pair in the array must be added here as well. Zero, which stands for
// the null delimiter, is not accepted and needs handling of its own.
bool isDelimiterCodePoint(char32_t cp) {
    switch (cp) {
    case U'(':
    case U')':
    case U'[':
    case U']':
    // Braces arrive here as code points, such as the 0x7B that findSymbol gives for the command
    // \{, not as the tokens that open and close a group.
    case U'{':
    case U'}':
    case U'|':
    case U'/':
    case U'<':
    case U'>':
    // The backslash character itself, which \backslash yields.
    case 0x5C:
    case 0x2016:
    case 0x27E8:
    case 0x27E9:
    case 0x230A:
    case 0x230B:
    case 0x2308:
    case 0x2309:
    // From here on come the single and double vertical arrows. They are relations in kSymbols but
    // are accepted as delimiters too; the horizontal arrows are not.
    case 0x2191:
    case 0x2193:
    case 0x2195:
    case 0x21D1:
    case 0x21D3:
    case 0x21D5:
    case 0x27EE:
    case 0x27EF:
    case 0x231C:
    case 0x231D:
    case 0x231E:
    case 0x231F:
    case 0x27E6:
    case 0x27E7:
    case 0x23B0:
    case 0x23B1:
    // The characters of \mid and \parallel: relations when used alone, yet accepted as delimiters.
    case 0x2223:
    case 0x2225:
        return true;
    default:
        return false;
    }
}

} // namespace tex
