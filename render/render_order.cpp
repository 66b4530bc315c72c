#include "render/render_order.h"

#include <algorithm>
#include <numeric>
#include <tuple>

using world::kStoreyLifts;

namespace render {

namespace {

static_assert(kMostPairChecks > 0, "some pairs are always ordered");

// Where one range of tiles or lifts lies against another along an axis.
struct AxisOrder {
  int cmp;       // -1: the first lies behind (or starts behind), 1: in front, 0: the same
  bool overlap;  // the two ranges share a tile or lift
};

AxisOrder CompareAxis(int lo1, int hi1, int lo2, int hi2) {
  if (hi1 < lo2)
    return {-1, false};
  if (hi2 < lo1)
    return {1, false};
  // Overlapping: the one that starts further back is behind; from the same
  // start, the longer one is behind.
  if (lo1 != lo2)
    return {lo1 < lo2 ? -1 : 1, true};
  if (hi1 != hi2)
    return {hi1 < hi2 ? 1 : -1, true};
  return {0, true};
}

bool LessDeep(const Sprite& a, const Sprite& b) {
  return a.depth != b.depth ? a.depth < b.depth : a.id < b.id;
}

// -1 when a goes before b. The rules answer from one side only in a few
// places (a floor above another object), so each side is asked.
int Before(const Sprite& a, const Sprite& b) {
  int c = CompareSprites(a, b);
  if (c == 0)
    c = -CompareSprites(b, a);
  if (c == 0)
    c = LessDeep(a, b) ? -1 : 1;
  return c;
}

}  // namespace

void SetFootprint(int tx, int ty, int lift, int x_tiles, int y_tiles, int height_lifts, Sprite* s) {
  s->x_hi = tx;
  s->x_lo = tx - std::max(1, x_tiles) + 1;
  s->y_hi = ty;
  s->y_lo = ty - std::max(1, y_tiles) + 1;
  s->height_lifts = height_lifts;
  if (height_lifts > 0) {
    s->z_lo = lift;
    s->z_hi = lift + height_lifts - 1;
  } else {
    s->z_lo = s->z_hi = lift - 1;
  }
  s->flat = lift == 0 && height_lifts == 0;
  // Twice the centre's x + y, plus its lift (half a tile each on the screen).
  s->depth = 2 * (s->x_lo + s->x_hi) + 2 * (s->y_lo + s->y_hi) + (s->z_lo + s->z_hi);
}

int CompareSprites(const Sprite& a, const Sprite& b) {
  const AxisOrder x = CompareAxis(a.x_lo, a.x_hi, b.x_lo, b.x_hi);
  const AxisOrder y = CompareAxis(a.y_lo, a.y_hi, b.y_lo, b.y_hi);
  const AxisOrder z = CompareAxis(a.z_lo, a.z_hi, b.z_lo, b.z_hi);
  if (x.cmp == 0 && y.cmp == 0 && z.cmp == 0) {
    // The same space (a plaque on a wall): the bigger picture goes on top.
    const int aw = a.right - a.left, ah = a.bottom - a.top;
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    if (aw < bw && ah < bh)
      return -1;
    if (aw > bw && ah > bh)
      return 1;
    return 0;
  }
  if (x.overlap && y.overlap && z.overlap) {
    // One inside the other: a flat one goes first.
    if (a.height_lifts == 0)
      return b.height_lifts == 0 ? 0 : -1;
    if (b.height_lifts == 0)
      return 1;
  }
  if (x.cmp >= 0 && y.cmp >= 0 && z.cmp >= 0)
    return 1;
  if (x.cmp <= 0 && y.cmp <= 0 && z.cmp <= 0)
    return -1;
  if (y.overlap) {
    if (x.overlap)
      return z.cmp;
    if (z.overlap || z.cmp == 0 || x.cmp == z.cmp)
      return x.cmp;
    return 0;
  }
  if (x.overlap) {
    if (z.overlap || z.cmp == 0 || y.cmp == z.cmp)
      return y.cmp;
    return 0;
  }
  // Apart along both x and y.
  if (x.cmp < 0) {
    if (y.cmp < 0 && (z.overlap || z.cmp <= 0))
      return -1;
    return 0;
  }
  if (y.cmp > 0) {
    if (z.overlap || z.cmp >= 0)
      return 1;
    // Further forward but wholly below the floor of a storey above: behind it.
    if (a.z_hi / kStoreyLifts < b.z_lo / kStoreyLifts)
      return -1;
  }
  return 0;
}

namespace {

// Puts into s.edge_from and s.edge_to, first to second, every two members
// whose clipped pictures meet, found by sweeping them from left to right;
// false past kMostPairChecks.
bool FindMeetingPairs(const std::vector<Sprite>& sprites, const std::vector<int>& members,
                      OrderScratch* scratch) {
  OrderScratch& s = *scratch;
  const int n = static_cast<int>(members.size());
  s.by_left.resize(n);
  std::iota(s.by_left.begin(), s.by_left.end(), 0);
  std::sort(s.by_left.begin(), s.by_left.end(),
            [&](int p, int q) { return s.clipped[p].left < s.clipped[q].left; });
  s.edge_from.clear();
  s.edge_to.clear();
  std::uint64_t checks = 0;
  for (int p = 0; p < n; ++p) {
    const int i = s.by_left[p];
    const Box& bi = s.clipped[i];
    for (int q = p + 1; q < n; ++q) {
      const int j = s.by_left[q];
      const Box& bj = s.clipped[j];
      if (bj.left >= bi.right)
        break;
      if (++checks > kMostPairChecks)
        return false;
      if (bj.top >= bi.bottom || bi.top >= bj.bottom)
        continue;
      const bool i_first = Before(sprites[members[i]], sprites[members[j]]) < 0;
      s.edge_from.push_back(i_first ? i : j);
      s.edge_to.push_back(i_first ? j : i);
    }
  }
  return true;
}

// Groups the edges by the member drawn first (s.first_edge into s.targets);
// s.waiting counts what must come before each member.
void GroupEdges(int n, OrderScratch* scratch) {
  OrderScratch& s = *scratch;
  s.first_edge.assign(n + 1, 0);
  s.waiting.assign(n, 0);
  for (std::size_t e = 0; e < s.edge_from.size(); ++e) {
    ++s.first_edge[s.edge_from[e] + 1];
    ++s.waiting[s.edge_to[e]];
  }
  for (int k = 0; k < n; ++k)
    s.first_edge[k + 1] += s.first_edge[k];
  s.targets.resize(s.edge_from.size());
  s.cursor.assign(s.first_edge.begin(), s.first_edge.end() - 1);
  for (std::size_t e = 0; e < s.edge_from.size(); ++e)
    s.targets[s.cursor[s.edge_from[e]]++] = s.edge_to[e];
}

// Draws each member once all that must come before it are drawn; where
// they run in a circle, the least deep of those left goes first.
void DrawInOrder(const std::vector<Sprite>& sprites, const std::vector<int>& members,
                 OrderScratch* scratch, std::vector<int>* order) {
  OrderScratch& s = *scratch;
  const int n = static_cast<int>(members.size());
  s.done.assign(n, 0);
  s.ready.clear();
  for (int k = 0; k < n; ++k) {
    if (s.waiting[k] == 0)
      s.ready.push_back(k);
  }
  int drawn = 0;
  while (drawn < n) {
    if (s.ready.empty()) {
      int pick = -1;
      for (int k = 0; k < n; ++k) {
        if (!s.done[k] && (pick < 0 || LessDeep(sprites[members[k]], sprites[members[pick]])))
          pick = k;
      }
      s.ready.push_back(pick);
    }
    const int u = s.ready.back();
    s.ready.pop_back();
    if (s.done[u])
      continue;
    s.done[u] = 1;
    ++drawn;
    order->push_back(members[u]);
    for (std::uint32_t e = s.first_edge[u]; e < s.first_edge[u + 1]; ++e) {
      const int v = static_cast<int>(s.targets[e]);
      if (!s.done[v] && --s.waiting[v] == 0)
        s.ready.push_back(v);
    }
  }
}

// Orders members as OrderSprites does, each one alone: false, order then
// unfinished, when more than kMostPairChecks pairs would be compared.
bool OrderWithinCap(const std::vector<Sprite>& sprites, const std::vector<int>& members,
                    const Box& block, OrderScratch* scratch, std::vector<int>* order) {
  order->clear();
  const int n = static_cast<int>(members.size());
  if (n <= 1) {
    order->assign(members.begin(), members.end());
    return true;
  }
  scratch->clipped.resize(n);
  for (int k = 0; k < n; ++k) {
    const Sprite& sp = sprites[members[k]];
    scratch->clipped[k] = {std::max(sp.left, block.left), std::max(sp.top, block.top),
                           std::min(sp.right, block.right), std::min(sp.bottom, block.bottom)};
  }
  if (!FindMeetingPairs(sprites, members, scratch))
    return false;
  GroupEdges(n, scratch);
  DrawInOrder(sprites, members, scratch, order);
  return true;
}

// Whether a and b are drawn alike and fill the same space: copies of one
// object, which the rules leave in id order among themselves.
bool SameCopy(const Sprite& a, const Sprite& b) {
  return std::tie(a.frame, a.reflected, a.translucent, a.flat, a.left, a.top, a.right, a.bottom,
                  a.x_lo, a.x_hi, a.y_lo, a.y_hi, a.z_lo, a.z_hi, a.height_lifts) ==
         std::tie(b.frame, b.reflected, b.translucent, b.flat, b.left, b.top, b.right, b.bottom,
                  b.x_lo, b.x_hi, b.y_lo, b.y_hi, b.z_lo, b.z_hi, b.height_lifts);
}

bool CopyOrder(const Sprite& a, const Sprite& b) {
  return std::tie(a.frame, a.reflected, a.translucent, a.flat, a.left, a.top, a.right, a.bottom,
                  a.x_lo, a.x_hi, a.y_lo, a.y_hi, a.z_lo, a.z_hi, a.height_lifts, a.id) <
         std::tie(b.frame, b.reflected, b.translucent, b.flat, b.left, b.top, b.right, b.bottom,
                  b.x_lo, b.x_hi, b.y_lo, b.y_hi, b.z_lo, b.z_hi, b.height_lifts, b.id);
}

}  // namespace

void OrderSprites(const std::vector<Sprite>& sprites, const std::vector<int>& members,
                  const Box& block, OrderScratch* scratch, std::vector<int>* order) {
  if (OrderWithinCap(sprites, members, block, scratch, order))
    return;
  // Too many pairs: a pile of copies of one object, most likely. Each pile is
  // ordered as its first copy, the rest following it in id order, so that it
  // costs no more than one object and everything else keeps its order.
  std::vector<int> by_copy(members);
  std::sort(by_copy.begin(), by_copy.end(),
            [&](int a, int b) { return CopyOrder(sprites[a], sprites[b]); });
  std::vector<int> firsts;
  std::vector<std::size_t> pile_of(sprites.size());
  std::vector<std::size_t> pile_start;
  for (std::size_t k = 0; k < by_copy.size(); ++k) {
    if (k == 0 || !SameCopy(sprites[by_copy[k - 1]], sprites[by_copy[k]]))
      pile_start.push_back(k);
    pile_of[static_cast<std::size_t>(by_copy[k])] = pile_start.size() - 1;
  }
  pile_start.push_back(by_copy.size());
  for (int member : members) {
    if (by_copy[pile_start[pile_of[static_cast<std::size_t>(member)]]] == member)
      firsts.push_back(member);
  }
  std::vector<int> first_order;
  if (firsts.size() < members.size() &&
      OrderWithinCap(sprites, firsts, block, scratch, &first_order)) {
    order->clear();
    for (int first : first_order) {
      const std::size_t pile = pile_of[static_cast<std::size_t>(first)];
      order->insert(order->end(), by_copy.begin() + static_cast<std::ptrdiff_t>(pile_start[pile]),
                    by_copy.begin() + static_cast<std::ptrdiff_t>(pile_start[pile + 1]));
    }
    return;
  }
  // Far more distinct objects over each other than any game stacks: drawn
  // by depth alone, in time and memory that grow with their number only.
  order->assign(members.begin(), members.end());
  std::sort(order->begin(), order->end(),
            [&](int a, int b) { return LessDeep(sprites[a], sprites[b]); });
}

bool SpriteDrawsAt(const Sprite& sprite, bool encoded, int px, int py) {
  if (px < sprite.left || px >= sprite.right || py < sprite.top || py >= sprite.bottom)
    return false;
  const world::ShapeFrame& frame = *sprite.frame;
  const int ox = px - sprite.left, oy = py - sprite.top;
  const std::uint8_t pixel =
      frame.pixels[sprite.reflected ? static_cast<std::size_t>(ox) * frame.width_px + oy
                                    : static_cast<std::size_t>(oy) * frame.width_px + ox];
  return !encoded || pixel != world::kTransparentPixel;
}

bool ObjectSpriteAt(const world::World& world, const world::WorldObject& o, int px, int py,
                    Sprite* sprite) {
  bool reflected = false;
  const world::ShapeFrame* frame = FrameToDraw(world, o.shape, o.frame, &reflected);
  if (frame == nullptr || frame->width_px <= 0 || frame->height_px <= 0)
    return false;
  Sprite s = PlacedSprite(frame, reflected, o.tx, o.ty, o.lift);
  if (!SpriteDrawsAt(s, world.shapes[o.shape].encoded, px, py))
    return false;
  SetFootprint(o.tx, o.ty, o.lift, o.x_tiles, o.y_tiles, o.height_lifts, &s);
  *sprite = s;
  return true;
}

std::vector<std::size_t> FrontToBack(const std::vector<Sprite>& sprites, std::size_t most) {
  const auto drawn_after = [](const Sprite& a, const Sprite& b) {
    if (a.flat != b.flat)
      return b.flat;
    const int order = CompareSprites(a, b);
    if (order != 0)
      return order > 0;
    return std::tie(a.depth, a.id) > std::tie(b.depth, b.id);
  };
  // Each time, the one left that no other left is drawn after.
  std::vector<bool> taken(sprites.size(), false);
  std::vector<std::size_t> order;
  while (order.size() < sprites.size() && order.size() < most) {
    std::size_t front = sprites.size();
    for (std::size_t a = 0; a < sprites.size(); ++a) {
      if (!taken[a] && (front == sprites.size() || drawn_after(sprites[a], sprites[front])))
        front = a;
    }
    taken[front] = true;
    order.push_back(front);
  }
  return order;
}

}  // namespace render
