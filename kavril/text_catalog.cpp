#include "kavril/text_catalog.h"

#include <initializer_list>

namespace {

using textres::arg_kind;
constexpr arg_kind I = arg_kind::int16;  // int, unsigned
constexpr arg_kind D = arg_kind::dbl;
constexpr arg_kind S = arg_kind::str;

// Where a text lands: the column its first line starts at (0 after other
// output), the last column a line may reach, the line ends it may hold.
struct place {
    std::uint8_t column, width, line_ends;
};
constexpr std::uint8_t row_width = 19;  // a row: 19 characters and a line end

constexpr place top{1, row_width, 7};         // from row 1 of a cleared screen
constexpr place after{0, row_width, any_line_ends};  // follows other output
constexpr place in_row{0, row_width, 0};      // inside a row: a marker message, a piece of a line
constexpr place row_only{1, row_width, 0};    // one row, written over in place
constexpr place ends_row{1, row_width, 1};    // one row and its line end
constexpr place key_name{1, 9, 0};            // the key inspector's name buffer
constexpr place pc_top{1, 79, 24};
constexpr place pc_after{0, 79, any_line_ends};
constexpr place pc_in_row{0, 79, 0};
constexpr place pc_bottom{1, 79, 0};
constexpr place at_row(int row) { return {1, row_width, static_cast<std::uint8_t>(8 - row)}; }
constexpr place at(int column, int row) {
    return {static_cast<std::uint8_t>(column), row_width, static_cast<std::uint8_t>(8 - row)};
}
// Row 8, with `typed` cells of input after the text on the same row.
constexpr place bottom(int typed = 0) { return {1, static_cast<std::uint8_t>(row_width - typed), 0}; }

constexpr text_use make(std::uint16_t n, text_kind kind, std::uint8_t count, place p,
                        std::initializer_list<arg_kind> args = {}) {
    text_use use{n, kind, count, {}, p.column, p.width, p.line_ends};
    std::size_t k = 0;
    for (const arg_kind a : args) use.args[k++] = a;
    return use;
}
constexpr text_use fmt(std::uint16_t n, place p, std::initializer_list<arg_kind> args = {}) {
    return make(n, text_kind::format, static_cast<std::uint8_t>(args.size()), p, args);
}
constexpr text_use line(std::uint16_t n, place p) { return make(n, text_kind::line, 0, p); }
constexpr text_use menu(std::uint16_t n, std::uint8_t items) { return make(n, text_kind::menu, items, {0, 0, 0}); }
constexpr text_use data(std::uint16_t n) { return make(n, text_kind::data, 0, {0, 0, 0}); }
constexpr text_use unused(std::uint16_t n) { return make(n, text_kind::unused, 0, {0, 0, 0}); }

constexpr std::array<text_use, text_count> catalog{{
    fmt(0, top),                        // splash
    data(1),                            // drive range for explorer: two drive letters
    unused(2),
    data(3),                            // environment entry name=value (calculator)
    menu(4, 12),                        // main menu
    line(5, {1, row_width, 1}),         // key inspector heading, row 1
    fmt(6, bottom()),                   // character table help
    fmt(7, row_only, {S}),              // key inspector: character
    fmt(8, row_only, {S}),              // key inspector: key code
    fmt(9, at_row(7)),                  // key inspector: after a cancel key
    unused(10),
    fmt(11, row_only, {S}),             // key inspector: name
    line(12, top),                      // clock heading
    menu(13, 4),                        // text pages ranges
    fmt(14, after, {I, I, I}),          // clock: year, month, day
    line(15, after),                    // clock: below the date
    fmt(16, at_row(7)),                 // clock help
    data(17),                           // explorer's file name
    fmt(18, row_only, {I, I, I, I}),    // clock: hour, minute, second, hundredths
    fmt(19, top),                       // set date: year prompt
    fmt(20, after),                     // set date: month prompt
    fmt(21, after),                     // set date: day prompt
    fmt(22, after),                     // setting cancelled
    fmt(23, top),                       // set time: hour prompt
    fmt(24, after),                     // set time: minute prompt
    fmt(25, after),                     // set time: second prompt
    fmt(26, after),                     // set time: at the next key
    fmt(27, in_row),                    // key wait after a DOS command
    fmt(28, after, {S}),                // command prompt: current directory
    fmt(29, after),                     // command prompt: after the line
    fmt(30, top, {I, I, I, I, I, I, I, I}),  // screen info: window, attributes, mode, height
    line(31, after),                    // command prompt: error prefix
    unused(32),
    unused(33),
    unused(34),
    unused(35),
    unused(36),
    unused(37),
    fmt(38, after, {I, I, I}),          // screen info: width, cursor column and row
    unused(39),
    unused(40),
    fmt(41, ends_row, {I, I, I, I}),    // port explorer: one row of two ports
    fmt(42, bottom()),                  // port explorer help
    fmt(43, bottom(4)),                 // port prompt
    fmt(44, bottom(2)),                 // value prompt
    fmt(45, bottom(), {I, I}),          // port written: value, port
    line(46, top),                      // number tools menu
    unused(47),
    unused(48),
    unused(49),
    menu(50, 1),                        // game menu
    fmt(51, key_name),                  // F1
    fmt(52, key_name),                  // F2
    fmt(53, key_name),                  // F3
    fmt(54, key_name),                  // F4
    fmt(55, key_name),                  // F5
    fmt(56, key_name),                  // F6
    fmt(57, key_name),                  // shift
    fmt(58, key_name),                  // [CTRL]
    fmt(59, key_name),                  // [OPTN]
    fmt(60, key_name),                  // Left
    fmt(61, key_name),                  // Right
    fmt(62, key_name),                  // Up
    fmt(63, key_name),                  // Down
    fmt(64, key_name),                  // alpha
    fmt(65, key_name),                  // [VARS]
    fmt(66, key_name),                  // ^
    fmt(67, key_name),                  // calculator's cancel
    fmt(68, key_name),                  // A
    fmt(69, key_name),                  // B
    fmt(70, key_name),                  // C
    fmt(71, key_name),                  // D
    fmt(72, key_name),                  // E
    fmt(73, key_name),                  // F
    fmt(74, key_name),                  // G
    fmt(75, key_name),                  // H
    fmt(76, key_name),                  // I
    fmt(77, key_name),                  // J
    fmt(78, key_name),                  // K
    fmt(79, key_name),                  // L
    fmt(80, key_name),                  // Del
    fmt(81, key_name),                  // 0x4500
    fmt(82, key_name),                  // S
    fmt(83, key_name),                  // T
    fmt(84, key_name),                  // X
    fmt(85, key_name),                  // Y
    fmt(86, key_name),                  // full stop
    fmt(87, key_name),                  // Ins
    fmt(88, key_name),                  // calculator's enter
    fmt(89, key_name),                  // calculator's minus
    fmt(90, key_name),                  // any other key
    unused(91),
    unused(92),
    unused(93),
    unused(94),
    unused(95),
    unused(96),
    unused(97),
    unused(98),
    unused(99),
    unused(100),
    unused(101),
    unused(102),
    unused(103),
    unused(104),
    unused(105),
    fmt(106, top),                      // factorize: number prompt
    fmt(107, top, {S}),                 // factorize: N
    fmt(108, in_row, {S}),              // factorize: progress, prime in the factor line
    fmt(109, row_only, {S}),            // factorize: smallest divisor
    fmt(110, ends_row, {S, S}),         // factorize: divisor, and the cofactor on the next row
    fmt(111, after),                    // factorize: after 110
    fmt(112, row_only),                 // factorize: prime
    fmt(113, at_row(3), {S, S, S}),     // factorize: r, f, N - r x f, rows 3 to 5
    fmt(114, after),                    // factorize: prompt after the test
    fmt(115, in_row, {S, I}),           // factorize: prime and exponent
    fmt(116, at_row(2)),                // factorize: 0 and 1
    fmt(117, after),                    // factorize: after the factor line
    fmt(118, in_row, {S, S}),           // factorize: list bytes, free bytes (figures with units)
    fmt(119, row_only, {arg_kind::int32}),  // factorize: number of divisors (up to 161,280)
    fmt(120, bottom()),                 // factorize: building the list
    fmt(121, bottom()),                 // factorize: no memory for the list
    fmt(122, bottom()),                 // factorize: sorting the list
    fmt(123, ends_row, {S}),            // factorize: one divisor
    fmt(124, ends_row, {S}),            // factorize: row past the last divisor
    fmt(125, bottom()),                 // factorize: final prompt
    fmt(126, top),                      // base conversion: number prompt
    fmt(127, after),                    // base conversion: base prompt
    fmt(128, after, {S}),               // base conversion: rebuilt value (digits)
    fmt(129, after),                    // base conversion: final prompt
    line(130, pc_top),                  // Euclidean division heading, PC
    line(131, top),                     // Euclidean division heading, calculator
    fmt(132, after),                    // dividend prompt
    fmt(133, after),                    // divisor prompt
    fmt(134, after),                    // Euclidean division: final prompt
    line(135, top),                     // GCD and LCM heading
    fmt(136, after),                    // first number prompt
    fmt(137, after),                    // second number prompt
    fmt(138, after, {S, S, S}),         // GCD and LCM: A, B, GCD (digits)
    fmt(139, after, {S}),               // GCD and LCM: LCM (digits)
    fmt(140, after),                    // GCD and LCM: final prompt
    line(141, {0, row_width, 1}),       // factorize: after N, and at column 1, row 7
    fmt(142, in_row, {I}),              // game: pause, score
    fmt(143, in_row, {I}),              // game: delay
    fmt(144, in_row),                   // game: assist switched
    fmt(145, in_row),                   // game: assist on
    fmt(146, in_row),                   // game: assist off
    fmt(147, in_row),                   // game: delay prompt, calculator
    fmt(148, pc_in_row),                // game: delay prompt, PC
    fmt(149, in_row),                   // game: width prompt
    fmt(150, in_row),                   // game over, at the marker
    fmt(151, at(3, 2)),                 // game over
    fmt(152, at(11, 3), {I}),           // game over: score
    fmt(153, top),                      // score below zero: question
    fmt(154, after),                    // answer Y
    fmt(155, after),                    // answer N
    fmt(156, after),                    // GCD and LCM: key wait after a step
    unused(157),
    unused(158),
    unused(159),
    unused(160),
    unused(161),
    unused(162),
    unused(163),
    fmt(164, pc_after, {S, S, S, S}),   // a division, PC: a, b, q, r (digits)
    fmt(165, after, {S, S, S, S}),      // a division, calculator: a, b, q, r (digits)
    line(166, after),                   // division by zero
    line(167, after),                   // check failed
    line(168, after),                   // not whole numbers
    line(169, after),                   // entry cancelled
    fmt(170, after),                    // GCD and LCM: an LCM whose magnitude passes 2^64 - 1
    fmt(171, after),                    // box too wide
    line(172, top),                     // memory tool menu
    unused(173),
    unused(174),
    unused(175),
    unused(176),
    fmt(177, top),                      // write: length prompt
    fmt(178, after),                    // write: before the view
    fmt(179, after),                    // write: string prompt
    fmt(180, after, {D}),               // write: bytes written
    fmt(181, top),                      // search: string prompt
    fmt(182, after),                    // search: replacement prompt
    line(183, after),                   // search: before the address
    fmt(184, top, {S}),                 // search: scan start
    line(185, after),                   // search: key during the scan
    fmt(186, after, {D, D}),            // search: paragraph, offset
    fmt(187, after, {D, D}),            // search: match, replace mode
    fmt(188, after, {D}),               // search: bytes replaced
    line(189, after),                   // search: replace all?
    line(190, after),                   // search: replacing without asking
    line(191, after),                   // search: declined
    fmt(192, after, {D, D}),            // search: match, search only
    line(193, after),                   // search: going on
    line(194, after),                   // search: ended
    line(195, after),                   // search: stopped
    fmt(196, after, {D, D}),            // search: paragraph, offset reached
    line(197, after),                   // search: before the key wait
    fmt(198, pc_bottom, {D, D, I}),     // memory view status, PC
    fmt(199, bottom(), {I, I, I}),      // memory view status, calculator
    fmt(200, bottom(10)),               // segment prompt: 4 digits and " %g" follow
    fmt(201, bottom(10)),               // offset prompt: 4 digits and " %g" follow
    fmt(202, bottom(3)),                // character table: code prompt
    fmt(203, top),                      // reference pages, range 1: 203 to 216
    fmt(204, top),
    fmt(205, top),
    fmt(206, top),
    fmt(207, top),
    fmt(208, top),
    fmt(209, top),
    fmt(210, top),
    fmt(211, top),
    fmt(212, top),
    fmt(213, top),
    fmt(214, top),
    fmt(215, top),
    fmt(216, top),
    fmt(217, top),                      // range 2: 217 to 231
    fmt(218, top),
    fmt(219, top),
    fmt(220, top),
    fmt(221, top),
    fmt(222, top),
    fmt(223, top),
    fmt(224, top),
    fmt(225, top),
    fmt(226, top),
    fmt(227, top),
    fmt(228, top),
    fmt(229, top),
    fmt(230, top),
    fmt(231, top),
    fmt(232, top),                      // range 3: 232 to 245
    fmt(233, top),
    fmt(234, top),
    fmt(235, top),
    fmt(236, top),
    fmt(237, top),
    fmt(238, top),
    fmt(239, top),
    fmt(240, top),
    fmt(241, top),
    fmt(242, top),
    fmt(243, top),
    fmt(244, top),
    fmt(245, top),
    fmt(246, top),                      // range 4: 246 to 250
    fmt(247, top),
    fmt(248, top),
    fmt(249, top),
    fmt(250, top),
}};

constexpr bool numbered_in_order() {
    for (std::size_t k = 0; k < catalog.size(); ++k)
        if (catalog[k].number != k) return false;
    return true;
}
static_assert(numbered_in_order(), "entry k of the catalog is text k");

}  // namespace

const text_use& text_use_of(std::uint16_t n) {
    static constexpr text_use outside = unused(0xFFFF);  // no such text
    return n < text_count ? catalog[n] : outside;
}
