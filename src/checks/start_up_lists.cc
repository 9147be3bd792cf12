/*
 * Holds the built-in switch and animation lists as constant tables, and decodes SWITCHES and
 * ANIMATED lumps into the same entry types, so both sources can be handled alike. Each reader
 * walks fixed-size records from the lump's start, passes the names through field_name and stops at
 * a terminator. If none turns up, the place where the walk stopped decides the fault, and the
 * entries read so far are still returned. The readers keep no state between calls.
 */
#include "checks/start_up_lists.h"

#include <array>

#include "io/little_endian.h"

namespace keldrave {

namespace {

constexpr SwitchPair pair(const char* off, const char* on, int episode) {
  return {LumpName::of(off), LumpName::of(on), episode};
}

// The array's type and size are deduced from its entries, which works because pair() gives each
// one the same type; bare braced lists would not deduce.
constexpr std::array kSwitches = {
    // Episode 1: every game has these.
    pair("SW1BRCOM", "SW2BRCOM", 1),
    pair("SW1BRN1", "SW2BRN1", 1),
    pair("SW1BRN2", "SW2BRN2", 1),
    pair("SW1BRNGN", "SW2BRNGN", 1),
    pair("SW1BROWN", "SW2BROWN", 1),
    pair("SW1COMM", "SW2COMM", 1),
    pair("SW1COMP", "SW2COMP", 1),
    pair("SW1DIRT", "SW2DIRT", 1),
    pair("SW1EXIT", "SW2EXIT", 1),
    pair("SW1GRAY", "SW2GRAY", 1),
    pair("SW1GRAY1", "SW2GRAY1", 1),
    pair("SW1METAL", "SW2METAL", 1),
    pair("SW1PIPE", "SW2PIPE", 1),
    pair("SW1SLAD", "SW2SLAD", 1),
    pair("SW1STARG", "SW2STARG", 1),
    pair("SW1STON1", "SW2STON1", 1),
    pair("SW1STON2", "SW2STON2", 1),
    pair("SW1STONE", "SW2STONE", 1),
    pair("SW1STRTN", "SW2STRTN", 1),
    // Episodes 2 and 3: the registered and Ultimate games, and Doom II.
    pair("SW1BLUE", "SW2BLUE", 2),
    pair("SW1CMT", "SW2CMT", 2),
    pair("SW1GARG", "SW2GARG", 2),
    pair("SW1GSTON", "SW2GSTON", 2),
    pair("SW1HOT", "SW2HOT", 2),
    pair("SW1LION", "SW2LION", 2),
    pair("SW1SATYR", "SW2SATYR", 2),
    pair("SW1SKIN", "SW2SKIN", 2),
    pair("SW1VINE", "SW2VINE", 2),
    pair("SW1WOOD", "SW2WOOD", 2),
    // Doom II and Final Doom alone.
    pair("SW1PANEL", "SW2PANEL", 3),
    pair("SW1ROCK", "SW2ROCK", 3),
    pair("SW1MET2", "SW2MET2", 3),
    pair("SW1WDMET", "SW2WDMET", 3),
    pair("SW1BRIK", "SW2BRIK", 3),
    pair("SW1MOD1", "SW2MOD1", 3),
    pair("SW1ZIM", "SW2ZIM", 3),
    pair("SW1STON6", "SW2STON6", 3),
    pair("SW1TEK", "SW2TEK", 3),
    pair("SW1MARB", "SW2MARB", 3),
    pair("SW1SKULL", "SW2SKULL", 3),
};

// Only the two end frames are named. The false and true that flats() and walls() put first are
// what tell a flat from a texture.
constexpr AnimationDef flats(const char* first, const char* last) {
  return {false, LumpName::of(first), LumpName::of(last), 8};
}
constexpr AnimationDef walls(const char* first, const char* last) {
  return {true, LumpName::of(first), LumpName::of(last), 8};
}

constexpr std::array kAnimations = {
    flats("NUKAGE1", "NUKAGE3"),   flats("FWATER1", "FWATER4"),   flats("SWATER1", "SWATER4"),
    flats("LAVA1", "LAVA4"),       flats("BLOOD1", "BLOOD3"),     flats("RROCK05", "RROCK08"),
    flats("SLIME01", "SLIME04"),   flats("SLIME05", "SLIME08"),   flats("SLIME09", "SLIME12"),
    walls("BLODGR1", "BLODGR4"),   walls("SLADRIP1", "SLADRIP3"), walls("BLODRIP1", "BLODRIP4"),
    walls("FIREWALA", "FIREWALL"), walls("GSTFONT1", "GSTFONT3"), walls("FIRELAV3", "FIRELAVA"),
    walls("FIREMAG1", "FIREMAG3"), walls("FIREBLU1", "FIREBLU2"), walls("ROCKRED1", "ROCKRED3"),
    walls("BFALL1", "BFALL4"),     walls("SFALL1", "SFALL4"),     walls("WFALL1", "WFALL4"),
    walls("DBRAIN1", "DBRAIN4"),
};

// A name of a 9-byte field: up to its first NUL, at most 8 bytes.
LumpName field_name(std::span<const uint8_t> field) {
  LumpName name;
  // The ninth byte is never read, so a field with no NUL still gives a name of 8 bytes at most.
  for (size_t i = 0; i < LumpName::kBytes && field[i] != 0; ++i) name.bytes[i] = field[i];
  return name;
}

}  // namespace

// Both spans view constant arrays that last as long as the program, so callers may keep them.
std::span<const SwitchPair> built_in_switches() { return kSwitches; }
std::span<const AnimationDef> built_in_animations() { return kAnimations; }

AnimatedLump read_animated(std::span<const uint8_t> lump) {
  AnimatedLump read;
  size_t at = 0;
  for (;; at += kAnimatedRecordBytes) {
    // This test comes before the length test, so a lump of 24 bytes, one record and then 0xFF,
    // ends without a fault.
    if (at < lump.size() && lump[at] == 0xFF) return read;  // the terminator needs its first byte alone
    // The subtraction cannot wrap: at moves on only after a whole record was found, so it never
    // passes the size.
    if (lump.size() - at < kAnimatedRecordBytes) break;
    std::span<const uint8_t> record = lump.subspan(at, kAnimatedRecordBytes);
    // The record stores the last frame's name before the first's, so offset 10 is read ahead of
    // offset 1.
    read.animations.push_back({record[0] != 0, field_name(record.subspan(10, 9)),
                               field_name(record.subspan(1, 9)), load_le32(record.subspan<19, 4>())});
  }
  // With 46 bytes and no terminator, at stops at 46, the size: no_terminator. With 50, 4 bytes are
  // left over: cut_short. An empty lump counts as no_terminator.
  read.fault = at == lump.size() ? RecordsFault::no_terminator : RecordsFault::cut_short;
  return read;
}

SwitchesLump read_switches(std::span<const uint8_t> lump) {
  SwitchesLump read;
  size_t at = 0;
  // Unlike in read_animated, the terminator must be a whole record, since the episode is its last
  // field. After two ordinary records, 5 more bytes end the loop as cut_short, whatever they hold.
  for (; lump.size() - at >= kSwitchesRecordBytes; at += kSwitchesRecordBytes) {
    std::span<const uint8_t> record = lump.subspan(at, kSwitchesRecordBytes);
    int episode = load_le16s(record.subspan<18, 2>());
    // Only the episode is tested: the names in a terminator are ignored, and a negative episode is
    // kept as an entry.
    if (episode == 0) return read;
    read.switches.push_back({field_name(record.subspan(0, 9)), field_name(record.subspan(9, 9)), episode});
  }
  read.fault = at == lump.size() ? RecordsFault::no_terminator : RecordsFault::cut_short;
  return read;
}

}  // namespace keldrave
