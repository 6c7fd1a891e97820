// The object sheet's artwork: one character map (or a small drawing function) per kind of object,
// recoloured by colour family where several objects share a shape.
#include "object_sheet.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace fenx::art {
namespace {

// The position in a Family decides the use: the first colour is what digit 1 in a map paints, the
// second digit 2, usually the shade, and the third digit 3, the highlight. Letters in a map are
// fixed colours and stay the same whichever family is passed.
constexpr Family kRed = {LightRed, Red, White, Black};
constexpr Family kBlue = {LightBlue, Blue, LightCyan, Black};
constexpr Family kGreen = {LightGreen, Green, White, Black};
constexpr Family kYellow = {Yellow, Brown, White, Black};
constexpr Family kMagenta = {LightMagenta, Magenta, White, Black};
constexpr Family kCyan = {LightCyan, Cyan, White, Black};
constexpr Family kGrey = {LightGrey, DarkGrey, White, Black};
// The body is already White, so a White highlight would not show on it; LightCyan takes that
// place.
constexpr Family kWhite = {White, LightGrey, LightCyan, Black};

// A sprite from a function of the pixel centre (x + 0.5, y + 0.5) measured from the sprite's centre.
Sprite FromShape(const std::function<int8_t(double, double)>& colour_at) {
  Sprite s;
  for (int y = 0; y < kSprite; ++y) {
    // Samples lie halfway between whole numbers: column 0 gives -7.5, column 7 gives -0.5, column
    // 8 gives 0.5 and column 15 gives 7.5. No sample is exactly 0, so a band such as |x| < 0.6 is
    // two pixels wide. Negative y is the upper half.
    for (int x = 0; x < kSprite; ++x) s.at(x, y) = colour_at(x + 0.5 - 8.0, y + 0.5 - 8.0);
  }
  return s;
}

// The fill table gives objects 40, 61, 62 and 63 an empty background, so whatever their sprite
// leaves transparent shows the clear colour; those four carry an opaque backdrop of their own.
Sprite OnBackdrop(Sprite s, int8_t colour) {
  // The sprite is a copy, so the caller's own stays as it was. Only clear pixels change, and since
  // ObjectSprite draws the number after this step, the number lies on top of the backdrop.
  for (auto& row : s.px) {
    for (int8_t& p : row) {
      if (p == kClear) p = colour;
    }
  }
  return s;
}

// Each character is one pixel and a dot leaves it transparent. Case matters: R is LightRed, as the
// recolouring in Lever relies on, while r is the darker red used here for the cap.
Sprite Hero() {
  return FromMap({
      "......rrrr......",
      ".....rrrrrr.....",
      "....rrrrrrrrr...",
      ".....nyyyyn.....",
      ".....ykyyky.....",
      ".....yyyyyy.....",
      "......yrry......",
      "....BBBBBBBB....",
      "...yBBBwBBBBy...",
      "...yBBBBBBBBy...",
      "...y.nnnnnn.y...",
      ".....bbbbbb.....",
      ".....bb..bb.....",
      ".....bb..bb.....",
      "....nnn..nnn....",
  });
}

// The light falls from the upper left: 3 marks the left facets, 1 the body and 2 the right and
// lower ones. The row of 2s is the widest part and touches both edges of the sprite. Seven objects
// share this map, 1 to 6 and 87.
Sprite Gem(Family f) {
  return FromMap({
      "................",
      "................",
      "....31111112....",
      "...3w11111122...",
      "..331111111122..",
      ".33111111111222.",
      "2222222222222222",
      ".31111111222222.",
      "..311111222222..",
      "...3111122222...",
      "....31112222....",
      ".....311222.....",
      "......3122......",
      ".......12.......",
  }, f);
}

// Rows of eight characters hold just the left half of a symmetric picture, whose axis runs after
// the eighth column; the right half is its mirror image. The chain in the last column is therefore
// two pixels wide in the finished sprite.
Sprite HangingLamp() {
  return FromMap({
      ".......d",
      ".......d",
      ".......d",
      "......dd",
      ".....dll",
      "....dlll",
      "...ddddd",
      "....yyyy",
      ".....yww",
      "......yy",
      "...y...y",
      "..y....y",
  });
}

// This map is written at full width although the outline is symmetric, because the white glint
// sits on the upper left only and a half map would repeat it on the right.
Sprite Coin() {
  return FromMap({
      "................",
      ".....nnnnnn.....",
      "...nnyyyyyynn...",
      "..nyywwyyyyyyn..",
      ".nywwyyyyyyyyyn.",
      ".nwyyynnnnyyyyn.",
      "nyyyynyyyynyyyyn",
      "nyyyynyyyynyyyyn",
      "nyyyynyyyynyyyyn",
      "nyyyynyyyynyyyyn",
      ".nyyyynnnnyyyyn.",
      ".nyyyyyyyyyyyyn.",
      "..nyyyyyyyyyyn..",
      "...nnyyyyyynn...",
      ".....nnnnnn.....",
  });
}

// Keys are drawn in the same five families as Door, so each key has a door of its colour: objects
// 9 to 12 go with 13 to 16, and 85 with 86. A new key colour needs a matching case for the door.
Sprite Key(Family f) {
  return FromMap({
      "................",
      "................",
      "..1111..........",
      ".133331.........",
      "13....31111111..",
      "13....32222222..",
      "13....3...2.22..",
      ".122221...2.22..",
      "..2222..........",
  }, f);
}

// Only the planks take the family's colours. The frame, the two crossbars and the knob are
// letters, so the knob stays yellow on a red door and a blue one alike.
Sprite Door(Family f) {
  return FromMap({
      "................",
      "....dddddddd....",
      "...d11121112d...",
      "..d1112111211d..",
      "..dlllllllllld..",
      "..d1112111211d..",
      "..d1112111211d..",
      "..d1112111211d..",
      "..d111211121yd..",
      "..d1112111211d..",
      "..d1112111211d..",
      "..dlllllllllld..",
      "..d1112111211d..",
      "..d1112111211d..",
      "..d1112111211d..",
      "..dddddddddddd..",
  }, f);
}

// The 3s at the upper left are the glint and the 2s shade the right and lower edge, so the map
// needs its full width. Red is object 17 and blue object 84.
Sprite Heart(Family f) {
  return FromMap({
      "................",
      "................",
      "...111....111...",
      "..13311..11111..",
      ".13311111111112.",
      ".13111111111112.",
      ".11111111111112.",
      ".11111111111122.",
      "..111111111122..",
      "...1111111122...",
      "....11111122....",
      ".....111122.....",
      "......1122......",
      ".......22.......",
  }, f);
}

// The digits cover the liquid, while the cork, the glass outline and the bright neck are letters.
// Changing the family changes the contents and leaves the bottle as it is.
Sprite Potion(Family f) {
  return FromMap({
      "................",
      "......nnnn......",
      "......nnnn......",
      "......lCCl......",
      "......lCCl......",
      ".....lC11Cl.....",
      "...ll111111ll...",
      "..l1311111112l..",
      ".l133111111112l.",
      ".l131111111112l.",
      ".l111111111112l.",
      ".l111111111122l.",
      "..l1111111122l..",
      "...ll122222ll...",
      "....llllllll....",
  }, f);
}

Sprite Mushroom() {
  return FromMap({
      "................",
      "................",
      ".....rrrrrr.....",
      "...rrRwwRRRrr...",
      "..rRRwwRRRRwRr..",
      ".rRRRRRRRwwRRRr.",
      ".rRwwRRRRwwRRRr.",
      "rRRwwRRRRRRRwRRr",
      "rrrrrrrrrrrrrrrr",
      "....wwwwwwww....",
      "....wwkwwkww....",
      "....wwwwwwww....",
      "....lwwwwwwl....",
      ".....llllll.....",
  });
}

// The digits have other roles here: 1 paints the wings and 2 the body, ears and feet. That is why
// ObjectArt passes families of its own, such as Magenta and DarkGrey for object 22, which gives
// magenta wings on a grey body.
Sprite Bat(Family f) {
  return FromMap({
      "........",
      "........",
      "........",
      "......2.",
      "1.....22",
      "11...2y2",
      "111..222",
      "1111.222",
      "11111222",
      "1.111222",
      "...1.222",
      "......2.",
  }, f);
}

// Digit 1 is the body and 2 the legs, so object 23 has a Magenta body on LightGrey legs. The
// thread starts in row 0, which lets the spider hang from whatever is above the sprite.
Sprite Spider(Family f) {
  return FromMap({
      ".......l",
      ".......l",
      ".......l",
      ".......l",
      "2.....11",
      ".2...131",
      "..2.11y1",
      "...21111",
      "22221111",
      "...21111",
      "..2.1111",
      ".2...111",
      "2.....11",
  }, f);
}

// The first five rows are empty so that the slime sits low in its cell. The single two-pixel eye
// in the half map becomes a pair, and the 2s form the darker foot.
Sprite Slime(Family f) {
  return FromMap({
      "........",
      "........",
      "........",
      "........",
      "........",
      "......33",
      "....3111",
      "...31111",
      "..311k11",
      "..111k11",
      ".1111111",
      ".1111111",
      "11111111",
      "22222222",
      ".2.22.22",
  }, f);
}

// The map uses digits 1 and 2 only, so the third colour of the family has no effect on a ghost.
// Objects 25 and 81 differ in body and shade; the black eyes are letters.
Sprite Ghost(Family f) {
  return FromMap({
      "........",
      ".....111",
      "...11111",
      "..111111",
      "..11kk11",
      "..11kk11",
      "..111111",
      ".1111111",
      ".1111111",
      ".1111112",
      ".1111122",
      ".1111112",
      ".11.11.1",
      ".1...1..",
  }, f);
}

// The nose is one k in the last column of the half map, which gives two pixels across the axis,
// and the gaps between the teeth come out in mirrored pairs.
Sprite Skull() {
  return FromMap({
      "........",
      "........",
      ".....www",
      "...wwwww",
      "..wwwwww",
      "..wwwwww",
      "..wkkkww",
      "..wkkkww",
      "..lwwwkw",
      "...lwwww",
      "....wkwk",
      "....lwww",
  });
}

// A side view has no symmetry, so the map is at full width: the head with its single eye and the
// tongue face right.
Sprite Snake() {
  return FromMap({
      "................",
      "................",
      "................",
      "..........GGGG..",
      ".........GGkGGG.",
      ".........GGGGGGr",
      "..........GGG..r",
      "...........GG...",
      "....GGGGGGGGG...",
      "...GGgggggggg...",
      "...GG...........",
      "...GGGGGGGGGG...",
      "....gggggggggGG.",
      ".............GG.",
      "..............g.",
  });
}

// The eye is made of the letters w and k and stays white and black in any family. Digit 3 does not
// occur, so a highlight colour passed here changes nothing.
Sprite Fish(Family f) {
  return FromMap({
      "................",
      "................",
      "................",
      "................",
      "......1111......",
      "....11111111..2.",
      "..111w111111122.",
      "..11kw111111222.",
      ".11111111111222.",
      "..1111111111122.",
      "...222222222..2.",
      "......2222......",
  }, f);
}

Sprite Bird() {
  return FromMap({
      "................",
      "................",
      "................",
      "........RRR.....",
      ".......RRkRy....",
      ".......RRRRyy...",
      "..rr...RRRR.....",
      "...rrRRRRRR.....",
      "....rRRrrRRR....",
      ".....RRRRRRR....",
      "......RRRRR.....",
      ".......y..y.....",
      "......yy.yy.....",
  });
}

// The 2 that ends each body row lies beside the axis, so its mirror image joins it and they form
// the two-pixel seam between the wing cases. Moving it one column left would split the seam in
// two.
Sprite Beetle(Family f) {
  return FromMap({
      "........",
      "........",
      "...k....",
      "....k...",
      ".....kkk",
      "k...kkkk",
      ".k.31112",
      "..311112",
      "k.111112",
      ".k111112",
      "..111112",
      "k.111112",
      "...11112",
      "....1112",
  }, f);
}

// The lamps on the chest are mirrored with the rest: R and G in columns 4 and 5 appear again in
// columns 11 and 10, so the green ones are the inner pair.
Sprite Robot() {
  return FromMap({
      ".......R",
      ".......l",
      "...lllll",
      "...lCCll",
      "...lCCll",
      "...lllll",
      "...lkkkk",
      "...lllll",
      ".....ddd",
      ".ddddddd",
      "d.dlllll",
      "d.dlRGll",
      "d.dlllll",
      "..dddddd",
      "...dd...",
      "..ddd...",
  });
}

// The half pupil covers columns 6 and 7 in two rows, which makes a pupil four pixels wide and two
// high, set inside the blue iris.
Sprite EyeMonster() {
  return FromMap({
      "........",
      "........",
      ".....MMM",
      "...MMMMM",
      "..MMwwww",
      ".MMwwwww",
      ".Mwwwbbb",
      ".Mwwwbkk",
      ".Mwwwbkk",
      ".Mwwwbbb",
      ".MMwwwww",
      "..MMwwww",
      "...MMMMM",
      ".....MMM",
      "...M..M.",
      "..M..M..",
  });
}

// Only the upward arrow is drawn. ObjectArt turns it for the other three directions, so a change
// to this map changes objects 33 to 36 together. The 2s outline it and the 1s fill it.
Sprite ArrowUp(Family f) {
  return FromMap({
      "........",
      ".......2",
      "......21",
      ".....211",
      "....2111",
      "...21111",
      "..211111",
      ".2222111",
      ".....211",
      ".....211",
      ".....211",
      ".....211",
      ".....211",
      ".....222",
  }, f);
}

// The deck in rows 6 to 9 is the same as in Lift, and the two should be changed together. It runs
// through all sixteen columns, so neighbouring copies join without a gap. The arrows below point
// left and right.
Sprite Platform() {
  return FromMap({
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "wwwwwwwwwwwwwwww",
      "lldllllllllllldl",
      "ykkyykkyykkyykky",
      "dddddddddddddddd",
      "................",
      "..y..........y..",
      ".yy..........yy.",
      "..y..........y..",
  });
}

// This is the deck of Platform with arrows above and below it, pointing up and down, which tells
// the two apart.
Sprite Lift() {
  return FromMap({
      "................",
      ".......yy.......",
      "......yyyy......",
      ".....yyyyyy.....",
      ".......yy.......",
      "................",
      "wwwwwwwwwwwwwwww",
      "lldllllllllllldl",
      "ykkyykkyykkyykky",
      "dddddddddddddddd",
      "................",
      ".......yy.......",
      ".....yyyyyy.....",
      "......yyyy......",
      ".......yy.......",
  });
}

// The coil is one three-row winding repeated three times between the plates, so making the spring
// taller or shorter means adding or removing whole groups of three rows.
Sprite Spring() {
  return FromMap({
      "................",
      "................",
      "................",
      "..wwwwwwwwwwww..",
      "..dddddddddddd..",
      "....RRRRRRRR....",
      "...R........R...",
      "....rrrrrrrr....",
      "....RRRRRRRR....",
      "...R........R...",
      "....rrrrrrrr....",
      "....RRRRRRRR....",
      "...R........R...",
      "....rrrrrrrr....",
      "..dddddddddddd..",
      "..llllllllllll..",
  });
}

// The gaps between the spikes are clear here and ObjectArt fills them with Black for object 40. As
// this is a half map, the white side of each spike faces outward: columns 1 and 14 are white,
// columns 2 and 13 dark.
Sprite Spikes() {
  return FromMap({
      "........",
      "........",
      "........",
      "........",
      ".wd..wd.",
      ".wd..wd.",
      ".wd..wd.",
      "wlddwldd",
      "wlddwldd",
      "wlddwldd",
      "llddlldd",
      "llddlldd",
      "dddddddd",
      "nnnnnnnn",
  });
}

// The colours go from red outside through yellow to white at the core, which lies against the axis
// so that both halves meet in one bright centre.
Sprite Fire() {
  return FromMap({
      "........",
      "........",
      ".......R",
      "......RR",
      "..R...RR",
      "..R..RRR",
      "..RR.RRy",
      "..RRRRyy",
      "..RRRyyy",
      ".RRRyyyy",
      ".RRRyyww",
      ".RRyywww",
      "..RRyyww",
      "...RRyyy",
      "....RRRR",
  });
}

// The fuse leaves to the right and the glint is on the left, so neither side can stand in for the
// other and the map has full width.
Sprite Bomb() {
  return FromMap({
      "................",
      "...........y.R..",
      "..........yRy...",
      ".........n.y....",
      "........n.......",
      "......ddnd......",
      "....ddkkkkdd....",
      "...dklwkkkkkd...",
      "..dkwlkkkkkkkd..",
      "..dklkkkkkkkkd..",
      "..dkkkkkkkkkkd..",
      "..dkkkkkkkkkkd..",
      "...dkkkkkkkkd...",
      "....ddkkkkdd....",
      "......dddd......",
  });
}

Sprite Star() {
  return FromMap({
      "........",
      ".......n",
      "......ny",
      "......ny",
      ".....nyy",
      "nnnnnyyy",
      ".nyyyyyy",
      "..nyyyyy",
      "...nyyyy",
      "...nyyyy",
      "..nyyyyy",
      "..nyyynn",
      ".nyyn...",
      ".nn.....",
  });
}

// The spike in the last column doubles over the axis into a middle point two pixels wide, while
// those in columns 0 and 4 are one pixel wide. The jewels come in pairs, red outside and blue
// inside.
Sprite Crown() {
  return FromMap({
      "........",
      "........",
      "........",
      "........",
      "w...w..w",
      "y...y..y",
      "yy.yyy.y",
      "yyyyyyyy",
      "yyRyyyBy",
      "yyyyyyyy",
      "nnnnnnnn",
  });
}

Sprite Ring() {
  return FromMap({
      "........",
      "......Cw",
      ".....CCC",
      "......cc",
      "....yyyy",
      "...yy...",
      "..yy....",
      "..y.....",
      "..y.....",
      "..y.....",
      "..yy....",
      "...yn...",
      "....nnnn",
  });
}

// The yellow columns 6 and 7 and their mirror image make the upright of the cross four pixels
// wide; the single yellow row is its bar.
Sprite Shield() {
  return FromMap({
      "........",
      ".ddddddd",
      ".dBBBByy",
      ".dBBBByy",
      ".dBBBByy",
      ".dyyyyyy",
      ".dBBBByy",
      ".dBBBByy",
      "..dBBByy",
      "..dBBByy",
      "...dBByy",
      "....dByy",
      ".....dyy",
      "......dd",
  });
}

// Blade and grip run along the diagonal, so each row is the one above moved one column left.
// Inserting or dropping a row breaks that line unless the rows below move too.
Sprite Sword() {
  return FromMap({
      "................",
      ".............ww.",
      "............wwl.",
      "...........wwl..",
      "..........wwl...",
      ".........wwl....",
      "........wwl.....",
      ".......wwl......",
      "......wwl.......",
      "..y..wwl........",
      "...yyyl.........",
      "...nyy..........",
      "..nn..y.........",
      ".nn.............",
      "yy..............",
  });
}

Sprite Chest() {
  return FromMap({
      "................",
      "................",
      "................",
      "..nnnynnnnynnn..",
      ".nnnynnnnnnynnn.",
      ".yyyyyyyyyyyyyy.",
      ".nnnynnnnnnynnn.",
      ".kkkkkkyykkkkkk.",
      ".nnnynnyynnynnn.",
      ".nnnynnkknnynnn.",
      ".nnnynnnnnnynnn.",
      ".yyyyyyyyyyyyyy.",
      ".nnnynnnnnnynnn.",
      ".kkkkkkkkkkkkkk.",
  });
}

Sprite Barrel() {
  return FromMap({
      "........",
      "........",
      "...nnnnn",
      "..nnnnnn",
      "..dddddd",
      ".nnknnkn",
      ".nnknnkn",
      ".nnknnkn",
      ".nnknnkn",
      ".nnknnkn",
      "..dddddd",
      "..nnknnk",
      "...nnnnn",
  });
}

// The inner diagonal runs to the axis in the middle rows and back again; mirrored, it becomes the
// X of the crate's bracing. No pixel is clear, so no background shows through this object.
Sprite Crate() {
  return FromMap({
      "kkkkkkkk",
      "kyyyyyyy",
      "kynnnnnn",
      "kyynnnnn",
      "kynynnnn",
      "kynnynnn",
      "kynnnynn",
      "kynnnnyy",
      "kynnnnyy",
      "kynnnynn",
      "kynnynnn",
      "kynynnnn",
      "kyynnnnn",
      "kynnnnnn",
      "kyyyyyyy",
      "kkkkkkkk",
  });
}

Sprite Torch() {
  return FromMap({
      "........",
      ".......R",
      "......RR",
      "......Ry",
      ".....RRy",
      ".....Ryy",
      "......yw",
      ".....ddd",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      "......dd",
  });
}

Sprite Flower() {
  return FromMap({
      "........",
      "........",
      ".....MMM",
      "....MMMM",
      ".MMMMMyy",
      "MMMMMyyy",
      "MMMMMyyy",
      ".MMMMMyy",
      "....MMMM",
      ".....MMM",
      ".......G",
      "...GG..G",
      "....GG.G",
      ".......G",
      "......gg",
  });
}

Sprite Apple() {
  return FromMap({
      "................",
      "........n.......",
      ".......nGGG.....",
      "....RRRnRRRR....",
      "...RRwRRRRRRr...",
      "..RRwwRRRRRRRr..",
      "..RRwRRRRRRRRr..",
      "..RRRRRRRRRRRr..",
      "..RRRRRRRRRRRr..",
      "..RRRRRRRRRRrr..",
      "...RRRRRRRRrr...",
      "...rRRRrRRRrr...",
      "....rrr..rrr....",
  });
}

Sprite Cherry() {
  return FromMap({
      "................",
      "..........gG....",
      ".........g......",
      "........gg......",
      ".......g..g.....",
      "......g....g....",
      ".....g......g...",
      "...RRRR....RRRR.",
      "..RRwRRR..RRwRRR",
      "..RwRRRr..RwRRRr",
      "..RRRRRr..RRRRRr",
      "..rRRRrr..rRRRrr",
      "...rrrr....rrrr.",
  });
}

// A letter plate: a large letter on a blue tile, the mark of the four collectible letters.
Sprite LetterPlate(std::initializer_list<const char*> glyph) {
  // The plate is opaque except for its four corner pixels. It has a bright border and a dark face
  // for the yellow letter to stand out on.
  Sprite s = FromMap({
      ".BBBBBBBBBBBBBB.",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      "BbbbbbbbbbbbbbbB",
      ".BBBBBBBBBBBBBB.",
  });
  std::vector<std::string> rows;
  // The padding is fixed, so a glyph row must be exactly six characters long; a shorter or longer
  // one would miss the sixteen that a row needs.
  for (const char* row : glyph) rows.push_back(std::string(row) + "..........");  // 6 + 10 = 16
  const Sprite letter = FromRows(rows);
  // The black copy goes down first, one pixel right and below, and the yellow letter then covers
  // most of it. In the other order the shadow would hide parts of the letter. An eight-row glyph
  // and its shadow end at column 8 and row 10, which leaves the lower right for the number.
  Stamp(s, Recolour(letter, Yellow, Black), 3, 3);
  Stamp(s, letter, 2, 2);
  return s;
}

// The glyphs of the four letters are six columns by eight rows with strokes two pixels thick, so
// they sit alike on the plate.
Sprite LetterF() {
  return LetterPlate({"yyyyyy", "yyyyyy", "yy....", "yyyyy.", "yyyyy.", "yy....", "yy....", "yy...."});
}
Sprite LetterE() {
  return LetterPlate({"yyyyyy", "yyyyyy", "yy....", "yyyyy.", "yyyyy.", "yy....", "yyyyyy", "yyyyyy"});
}
Sprite LetterN() {
  return LetterPlate({"yy..yy", "yyy.yy", "yyy.yy", "yyyyyy", "yy.yyy", "yy.yyy", "yy..yy", "yy..yy"});
}
Sprite LetterX() {
  return LetterPlate({"yy..yy", "yy..yy", ".yyyy.", "..yy..", "..yy..", ".yyyy.", "yy..yy", "yy..yy"});
}

// The state shows in three ways: the side the handle leans to, the colour of its knob and the
// small lamp in the base, drawn with digit 1 so that the family chosen here lights it green or
// red.
Sprite Lever(bool on) {
  Sprite s = FromMap({
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "................",
      "....dddd........",
      ".dddddddddd.....",
      ".dlllllllld.....",
      ".dl11llllld.....",
      ".dddddddddd.....",
  }, on ? kGreen : kRed);
  // The off position, leaning left: the knob is in columns 1 and 2 and the foot of the stick in
  // column 6, row 7, just above the raised part of the base in columns 4 to 7.
  Sprite handle = FromMap({
      "................",
      "................",
      ".RR.............",
      ".RR.............",
      "...l............",
      "....l...........",
      ".....l..........",
      "......l.........",
  });
  if (on) {
    // The knob's R is LightRed, so swapping that one colour for LightGreen leaves the grey stick
    // untouched.
    handle = Recolour(MirrorLeftRight(handle), LightRed, LightGreen);
    // Mirroring moves the foot from column 6 to column 9, beside the raised part of the base. The
    // shift by -4 brings it back to column 5 and the knob from columns 13 and 14 to 9 and 10.
    Stamp(s, handle, -4, 0);
  } else {
    Stamp(s, handle);
  }
  return s;
}

// The white arrow points right. The cells around the post and the sign's edge are clear in the map
// and become Black through OnBackdrop, as this is object 61.
Sprite ExitSign() {
  return FromMap({
      "................",
      ".gggggggggggggg.",
      ".gGGGGGGGGGGGGg.",
      ".gGGGGGwGGGGGGg.",
      ".gGGGGGwwGGGGGg.",
      ".gGwwwwwwwGGGGg.",
      ".gGGGGGwwGGGGGg.",
      ".gGGGGGwGGGGGGg.",
      ".gGGGGGGGGGGGGg.",
      ".gggggggggggggg.",
      ".......dd.......",
      ".......dd.......",
      ".......dd.......",
      ".......dd.......",
      ".......dd.......",
      ".....dddddd.....",
  });
}

// The grey underside is the only shading. The open area above and below turns LightBlue in
// ObjectArt, so the cloud appears as a piece of sky.
Sprite Cloud() {
  return FromMap({
      "........",
      "........",
      "........",
      "....www.",
      "...wwwww",
      ".wwwwwww",
      "wwwwwwww",
      "wwwwwwww",
      "lwwwwwww",
      ".lllllll",
  });
}

Sprite Lightning() {
  return FromMap({
      "........yyyyy...",
      ".......yyyyy....",
      "......yyyyy.....",
      ".....yyyyy......",
      "....yyyyy.......",
      "...yyyyyyyyy....",
      "......yyyyy.....",
      ".....yyyyy......",
      "....yyyy........",
      "...yyy..........",
      "..yy............",
      ".y..............",
  });
}

Sprite Clock() {
  return FromShape([](double x, double y) -> int8_t {
    // The shift makes cx and cy whole numbers, 0 on column 7 and row 7, so |cx| < 0.5 picks
    // exactly one column. Without it the samples would be -0.5 and 0.5, neither would pass that
    // test, and hands and quarter marks would vanish.
    const double cx = x + 0.5, cy = y + 0.5;  // centred on pixel (7, 7)
    const double r = std::hypot(cx, cy);
    if (r > 6.5) return kClear;
    if (r > 5.5) return DarkGrey;
    // The long hand covers cy -1 to -4, that is rows 6 up to 3. The short one on the next line
    // covers columns 7 to 10, so the clock shows three.
    if (std::fabs(cx) < 0.5 && cy < 0 && cy > -4.6) return Black;
    if (std::fabs(cy) < 0.5 && cx >= 0 && cx < 3.6) return Red;
    // On an axis only distance 5 lies between this limit and the ring that starts beyond 5.5, so
    // each quarter mark is a single pixel. Both hands end short of it.
    if (r > 4.4 && (std::fabs(cx) < 0.5 || std::fabs(cy) < 0.5)) return DarkGrey;
    return White;
  });
}

Sprite Bell() {
  return FromMap({
      "........",
      ".......n",
      "......yy",
      ".....yyy",
      "....yyyy",
      "....yyyy",
      "....yyyy",
      "...yyyyy",
      "...yyyyy",
      "..yyyyyy",
      ".yyyyyyy",
      "nnnnnnnn",
      "......nn",
  });
}

Sprite Moon() {
  return FromShape([](double x, double y) -> int8_t {
    const double outer = std::hypot(x, y);
    // A second disc centred at (3, -2), to the upper right, is cut from the first, which leaves a
    // crescent at the lower left.
    const double cut = std::hypot(x - 3.0, y + 2.0);
    if (outer > 6.6 || cut < 5.6) return kClear;
    // Brown follows both edges of the crescent. The sample (-2.5, 0.5) is about 6.04 from the
    // centre of the cut, so it is Brown; (-4.5, 0.5) is about 7.9 from it and stays Yellow.
    return outer > 5.7 || cut < 6.5 ? Brown : Yellow;
  });
}

Sprite Sun() {
  return FromShape([](double x, double y) -> int8_t {
    const double r = std::hypot(x, y);
    // The white glint is limited to the upper left quarter of the inner disc, where x and y are
    // both negative.
    if (r < 3.6) return r < 2.0 && x < 0 && y < 0 ? White : Yellow;
    if (r < 4.5) return Brown;
    // The scaled angle is a whole number in each of the eight ray directions, so off measures how
    // far a pixel lies from the nearest ray. At (6.5, 0.5) it is about 0.10 and the pixel is
    // painted; at (6.5, 1.5) it is about 0.29 and stays clear. The jump from 4 to -4 at the left
    // does no harm, as both are whole numbers.
    const double angle = std::atan2(y, x) * 4.0 / 3.14159265358979;  // eighths of a turn
    const double off = std::fabs(angle - std::round(angle));
    // Rays start beyond 5.2 while the rim ends at 4.5, which keeps a clear gap between them.
    if (r > 5.2 && r < 7.8 && off < 0.16) return LightRed;
    return kClear;
  });
}

Sprite WaterDrop() {
  return FromMap({
      "........",
      ".......B",
      ".......B",
      "......BB",
      "......BB",
      ".....BBB",
      ".....BBB",
      "....BBBB",
      "...BBBBB",
      "...BwBBB",
      "..BBwBBB",
      "..BBBBBB",
      "..BBBBBB",
      "...bBBBB",
      "....bbbb",
  });
}

Sprite Snowflake() {
  return FromShape([](double x, double y) -> int8_t {
    const double r = std::hypot(x, y);
    if (r > 7.0) return kClear;
    // The upright and level arms are two pixels wide, as -0.5 and 0.5 both pass. On the diagonals
    // |x| and |y| differ by whole steps, so only equal values pass and those arms are one pixel
    // wide.
    const bool arm = std::fabs(x) < 0.6 || std::fabs(y) < 0.6 || std::fabs(std::fabs(x) - std::fabs(y)) < 0.6;
    if (arm) return r < 1.5 ? LightCyan : White;
    // Small barbs across each arm at two thirds of its length.
    const bool barb = r > 3.6 && r < 4.6 && (std::fabs(x) < 2.1 || std::fabs(y) < 2.1) &&
                      (std::fabs(x) > 2.5 || std::fabs(y) > 2.5);
    // This paints eight pixels, one on each side of the four straight arms: (1.5, 3.5) has r about
    // 3.8 and passes, while (2.5, 3.5) fails because neither coordinate is below 2.1. The arm test
    // comes first, so barbs never overwrite an arm.
    if (barb) return LightCyan;
    return kClear;
  });
}

// The lone y below the neck is the falling sand, two pixels wide after mirroring, and the heap
// beneath widens from the axis outward.
Sprite Hourglass() {
  return FromMap({
      "........",
      ".nnnnnnn",
      "..Cyyyyy",
      "..Cyyyyy",
      "...Cyyyy",
      "....Cyyy",
      ".....Cyy",
      "......Cy",
      "......Cy",
      ".....C.y",
      "....C...",
      "...C...y",
      "..C..yyy",
      "..Cyyyyy",
      ".nnnnnnn",
  });
}

// The face is that of Hero moved one column left to make room for the green plus, so a change to
// the hero's face has to be repeated here.
Sprite ExtraLife() {
  return FromMap({
      "................",
      ".............G..",
      ".....rrrr....G..",
      "....rrrrrrr.GGG.",
      "....nyyyyn...G..",
      "....ykyyky...G..",
      "....yyyyyy......",
      ".....yrry.......",
      "...BBBBBBBB.....",
      "..BBBBBBBBBB....",
  });
}

Sprite Boots() {
  return FromMap({
      "................",
      "...nnnnn........",
      "...nnnnn........",
      ".w.yyyyy........",
      "ww.nnnnn........",
      ".wwnnnnn........",
      "...nnnnnn.......",
      "...nnnnnnnnn....",
      "...nnnnnnnnnn...",
      "...kkkkkkkkkk...",
  });
}

Sprite Wand() {
  return FromMap({
      "................",
      "..........y.....",
      ".........yyy....",
      "........yywyy...",
      ".........yyy....",
      "........nny.....",
      ".......nn.......",
      "......nn........",
      ".....nn.........",
      "....nn..........",
      "...nn...........",
      "..ww............",
  });
}

Sprite ScrollArt() {
  return FromMap({
      "................",
      "................",
      "..llllllllllll..",
      ".lwwwwwwwwwwwwl.",
      "..llllllllllll..",
      "...wwwwwwwwww...",
      "...wddddddddw...",
      "...wwwwwwwwww...",
      "...wddddddwww...",
      "...wwwwwwwwww...",
      "...wdddddddww...",
      "...wwwwwwwwww...",
      "..llllllllllll..",
      ".lwwwwwwwwwwwwl.",
      "..llllllllllll..",
  });
}

Sprite Book() {
  return FromMap({
      "................",
      "................",
      "...rrrrrrrrrrr..",
      "..rRRRRRRRRRRrw.",
      "..rRRyyyyyyRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rRRyyyyyyRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rRRRRRRRRRRrw.",
      "..rrrrrrrrrrrrw.",
      "...wwwwwwwwwwww.",
  });
}

Sprite Candle() {
  return FromMap({
      "........",
      ".......R",
      "......Ry",
      "......yw",
      ".......y",
      ".......k",
      ".....www",
      ".....www",
      ".....www",
      ".....www",
      ".....www",
      ".....www",
      ".....www",
      "...lllll",
      "..dddddd",
  });
}

// The sparks above the pad are part of the half map, so they rise in matching pairs at equal
// heights on both sides.
Sprite Teleporter() {
  return FromMap({
      "........",
      "....C...",
      ".......C",
      "....C..C",
      "..C.....",
      "....C..C",
      "..C....C",
      "....C...",
      "..C....C",
      "..cccccc",
      ".cCCCCCC",
      ".cCwwwww",
      "dddddddd",
      ".lllllll",
      "..dddddd",
  });
}

// The pole and its foot are letters and only the cloth takes the family, with 3 as a small mark on
// it; digit 2 is not used.
Sprite Flag(Family f) {
  return FromMap({
      "................",
      "...y111111......",
      "...n11111111....",
      "...n11331111....",
      "...n11111111....",
      "...n111111......",
      "...n............",
      "...n............",
      "...n............",
      "...n............",
      "...n............",
      "...n............",
      "...n............",
      "...n............",
      "..nnn...........",
      ".nnnnn..........",
  }, f);
}

Sprite Signpost() {
  return FromMap({
      "................",
      "................",
      ".nnnnnnnnnnnn...",
      ".nkkknkkkknnnn..",
      ".nnnnnnnnnnnnnn.",
      ".nkknkkkknnnnn..",
      ".nnnnnnnnnnnn...",
      ".......nn.......",
      ".......nn.......",
      ".......nn.......",
      ".......nn.......",
      ".......nn.......",
      ".......nn.......",
      ".......nn.......",
      ".....nnnnnn.....",
  });
}

Sprite Frog() {
  return FromMap({
      "........",
      "........",
      "........",
      "........",
      "..GGG...",
      ".GwkG...",
      ".GGGGGGG",
      "GGGGGGGG",
      "GGkkkkkk",
      "GGGGGGGG",
      ".GGyyyyy",
      ".GGyyyyy",
      "GGGGGGGG",
      "gg.g....",
  });
}

// The first rows fill the whole width, so the rock joins a ceiling directly above the cell. The
// empty row before the last sets the drop apart from the tip.
Sprite Stalactite() {
  return FromMap({
      "nnnnnnnn",
      "nnnnnnnn",
      ".nnnnnnn",
      ".nnn.nnn",
      "..nn.nnn",
      "..n..nnn",
      "..n...nn",
      "......nn",
      "......nn",
      ".......n",
      ".......n",
      "........",
      ".......B",
  });
}

Sprite Balloon() {
  return FromMap({
      "................",
      ".....RRRRR......",
      "....RRRRRRR.....",
      "...RRwRRRRRR....",
      "...RwwRRRRRR....",
      "...RwRRRRRRR....",
      "...RRRRRRRRr....",
      "....RRRRRRr.....",
      ".....RRRRr......",
      "......rrr.......",
      ".......l........",
      "......l.........",
      ".......l........",
      "........l.......",
      ".......l........",
  });
}

Sprite Gear() {
  return FromShape([](double x, double y) -> int8_t {
    const double r = std::hypot(x, y);
    // The cosine of eight times the angle peaks eight times in a full turn, once per tooth. At
    // (6.5, 0.5) it is about 0.8, so the limit is 7.4 and the pixel is drawn; at (5.5, 2.5) it is
    // about -0.96, the limit falls to 5.6 and the pixel stays clear.
    const double teeth = std::cos(std::atan2(y, x) * 8.0);  // eight teeth
    const double rim = teeth > 0.3 ? 7.4 : 5.6;
    if (r > rim || r < 2.0) return kClear;
    if (r < 3.2) return DarkGrey;
    // The white pixels lie toward the upper left, where x and y are negative, as if lit from
    // there.
    return x + y < -3.0 ? White : LightGrey;
  });
}

Sprite Magnet() {
  return FromMap({
      "........",
      "...RRRRR",
      ".RRRRRRR",
      ".RRR....",
      "RRR.....",
      "RRR.....",
      "RRR.....",
      "RRR.....",
      "RRR.....",
      "RRR.....",
      "lll.....",
      "www.....",
      "lll.....",
  });
}

Sprite Pickaxe() {
  return FromMap({
      "........",
      "....wwww",
      "..llllll",
      ".ll....n",
      "l......n",
      "l......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
      ".......n",
  });
}

Sprite Valve() {
  return FromShape([](double x, double y) -> int8_t {
    const double r = std::hypot(x, y);
    if (r > 7.0) return kClear;
    // Above the falling diagonal of the sum x + y = 0, on the upper left, the rim is LightRed, and
    // elsewhere Red.
    if (r > 5.4) return y < -x ? LightRed : Red;
    if (r < 1.6) return LightGrey;
    // The hub has been handled before this, so the spokes start at its edge and end at the rim.
    // Between them the wheel is clear and the background shows.
    const bool spoke = std::fabs(x) < 0.6 || std::fabs(y) < 0.6;
    if (spoke) return DarkGrey;
    return kClear;
  });
}

Sprite Rocket() {
  return FromMap({
      ".......R",
      "......RR",
      "......ww",
      ".....www",
      ".....wBB",
      ".....wBB",
      ".....www",
      ".....www",
      ".....www",
      "....Rwww",
      "...RRwww",
      "..RRRwww",
      "......yy",
      "......Ry",
      ".......R",
  });
}

Sprite QuestionBlock() {
  Sprite s = FromMap({
      "nnnnnnnnnnnnnnnn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nyyyyyyyyyyyyyyn",
      "nnnnnnnnnnnnnnnn",
  });
  const Sprite mark = FromRows({".wwww...........", "ww..ww..........", "....ww..........",
                                "...ww...........", "..ww............", "..ww............",
                                "................", "..ww............"});
  // As on the letter plate, the shadow goes down first, one pixel to the right and below, so that
  // the white mark covers it. Together they end at column 9 and row 10, clear of the number's
  // corner.
  Stamp(s, Recolour(mark, White, Brown), 4, 3);
  Stamp(s, mark, 3, 2);
  return s;
}

}  // namespace

// The case number is the object's number and fixes its cell on the sheet, so moving a case changes
// which object gets the picture. A number without a case gets a default Sprite instead of an
// error.
Sprite ObjectArt(int n) {
  switch (n) {
    case 0: return Hero();
    case 1: return Gem(kRed);
    case 2: return Gem(kBlue);
    case 3: return Gem(kGreen);
    case 4: return Gem(kYellow);
    case 5: return Gem(kMagenta);
    case 6: return Gem(kCyan);
    case 7: return HangingLamp();
    case 8: return Coin();
    case 9: return Key(kRed);
    case 10: return Key(kBlue);
    case 11: return Key(kGreen);
    case 12: return Key(kYellow);
    case 13: return Door(kRed);
    case 14: return Door(kBlue);
    case 15: return Door(kGreen);
    case 16: return Door(kYellow);
    case 17: return Heart(kRed);
    case 18: return Potion(kRed);
    case 19: return Potion(kBlue);
    case 20: return Potion(kGreen);
    case 21: return Mushroom();
    case 22: return Bat({Magenta, DarkGrey, White, Black});
    case 23: return Spider({Magenta, LightGrey, LightMagenta, Black});
    case 24: return Slime(kGreen);
    case 25: return Ghost({White, LightGrey, White, Black});
    case 26: return Skull();
    case 27: return Snake();
    case 28: return Fish(kYellow);
    case 29: return Bird();
    case 30: return Beetle(kGreen);
    case 31: return Robot();
    case 32: return EyeMonster();
    case 33: return ArrowUp(kGreen);
    // One clockwise turn of the upward arrow points right, two point down and three point left.
    case 34: return RotateClockwise(ArrowUp(kGreen));
    case 35: return RotateClockwise(RotateClockwise(ArrowUp(kGreen)));
    case 36: return RotateClockwise(RotateClockwise(RotateClockwise(ArrowUp(kGreen))));
    case 37: return Platform();
    case 38: return Lift();
    case 39: return Spring();
    case 40: return OnBackdrop(Spikes(), Black);
    case 41: return Fire();
    case 42: return Bomb();
    case 43: return Star();
    case 44: return Crown();
    case 45: return Ring();
    case 46: return Shield();
    case 47: return Sword();
    case 48: return Chest();
    case 49: return Barrel();
    case 50: return Crate();
    case 51: return Torch();
    case 52: return Flower();
    case 53: return Apple();
    case 54: return Cherry();
    case 55: return LetterF();
    case 56: return LetterE();
    case 57: return LetterN();
    case 58: return LetterX();
    case 59: return Lever(false);
    case 60: return Lever(true);
    case 61: return OnBackdrop(ExitSign(), Black);
    case 62: return OnBackdrop(Cloud(), LightBlue);  // the sky tile's colour
    case 63: return OnBackdrop(Lightning(), Blue);
    case 64: return Clock();
    case 65: return Bell();
    case 66: return Moon();
    case 67: return Sun();
    case 68: return WaterDrop();
    case 69: return Snowflake();
    case 70: return Hourglass();
    case 71: return ExtraLife();
    case 72: return Boots();
    case 73: return Wand();
    case 74: return ScrollArt();
    case 75: return Book();
    case 76: return Candle();
    case 77: return Teleporter();
    case 78: return Flag(kGreen);
    case 79: return Signpost();
    case 80: return Bat({LightBlue, Blue, White, Black});
    case 81: return Ghost({LightCyan, Cyan, White, Black});
    case 82: return Slime(kRed);
    case 83: return Frog();
    case 84: return Heart(kBlue);
    case 85: return Key(kMagenta);
    case 86: return Door(kMagenta);
    case 87: return Gem(kWhite);
    case 88: return Stalactite();
    case 89: return Balloon();
    case 90: return Gear();
    case 91: return Magnet();
    case 92: return Pickaxe();
    case 93: return Valve();
    case 94: return Rocket();
    case 95: return QuestionBlock();
    default: return Sprite();
  }
}

// The number is drawn last so that neither the artwork nor a backdrop can cover it. ObjectArt
// alone gives the picture without it.
Sprite ObjectSprite(int n) {
  Sprite s = ObjectArt(n);
  DrawNumber(s, n, 14, 14);
  return s;
}

PixmapPtr DrawObjectSheet() {
  // The division drops a remainder, so kObjectCount must be a multiple of kSheetColumns; otherwise
  // the last, partly filled row would have no room on the sheet.
  PixmapPtr sheet = CreatePixmap(kSheetColumns * kSprite, (kObjectCount / kSheetColumns) * kSprite);
  for (int n = 0; n < kObjectCount; ++n) {
    try {
      // Cells fill row by row: the remainder of n by the column count gives the column, the
      // quotient the row, and each is scaled to pixels.
      Blit(*sheet, ObjectSprite(n), (n % kSheetColumns) * kSprite, (n / kSheetColumns) * kSprite);
    } catch (const std::invalid_argument& e) {
      // The text from a bad map does not say which object it belongs to, so the number is put in
      // front, as in "object 12: ...", and the error goes on to the caller. Exceptions of other
      // kinds pass through unchanged.
      throw std::invalid_argument("object " + std::to_string(n) + ": " + e.what());
    }
  }
  return sheet;
}

}  // namespace fenx::art
