/*
 * Rasterises glyphs through FreeType and packs them into atlas pages on first use. glyph clamps
 * the size and looks in the cache; on a miss it renders into the face's slot, reserves a block
 * with allocate and copies the coverage into the page's alpha. metrics and kerning share the same
 * face, so each sets the pixel size before reading. Cached glyphs and pages stay until the font is
 * destroyed, which keeps returned pointers valid that long.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// One FreeType library shared by every font; it goes when the last font goes.
std::shared_ptr<FT_LibraryRec_> freetype_library(std::string* error) {
  static std::weak_ptr<FT_LibraryRec_> shared;
  if (auto lib = shared.lock()) return lib;
  FT_Library raw = nullptr;
  if (FT_Init_FreeType(&raw) != 0) {
    if (error) *error = "FreeType could not start";
    return nullptr;
  }
  std::shared_ptr<FT_LibraryRec_> lib(raw, [](FT_Library l) { FT_Done_FreeType(l); });
  shared = lib;
  return lib;
}

constexpr int kPadding = 1;  // empty texels around each glyph so bilinear sampling stays inside

// A horizontal strip of a page, filled left to right: x is the next free column, and height stays
// as first set.
struct Shelf {
  int y = 0, height = 0, x = 0;
};

struct Page {
  std::unique_ptr<UiTextureData> texture;
  std::vector<Shelf> shelves;
  int top = 0;  // first free row above the shelves
};

}  // namespace

struct Font::Impl {
  std::shared_ptr<FT_LibraryRec_> library;
  FT_Face face = nullptr;
  // Size last set on the face; 0 matches no request, since callers clamp to at least 1.
  int current_size = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs;
  std::vector<Page> pages;

  // The face is freed in the destructor body, before the library member is released, because
  // FreeType needs the library to free a face.
  ~Impl() {
    if (face) FT_Done_Face(face);
  }

  bool set_size(int px) {
    if (px == current_size) return true;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) != 0) return false;
    current_size = px;
    return true;
  }

  // Finds room for a w x h block; returns the page index and bottom-left texel, or -1.
  int allocate(int w, int h, int& x, int& y) {
    // Padding goes on the right and top: a 10 x 12 glyph reserves 11 x 13, so its neighbour starts
    // at x 11. A side of 511 texels just fits a 512 page; 512 does not.
    const int need_w = w + kPadding, need_h = h + kPadding;
    if (need_w > kPageSize || need_h > kPageSize) return -1;
    for (size_t p = 0; p < pages.size(); ++p) {
      Page& page = pages[p];
      // The first shelf with enough height and width left wins: a block needing 9 x 10 on a shelf
      // of height 13 with x at 11 lands there and moves x to 20.
      for (Shelf& s : page.shelves)
        if (need_h <= s.height && s.x + need_w <= kPageSize) {
          x = s.x;
          y = s.y;
          s.x += need_w;
          return int(p);
        }
      if (page.top + need_h <= kPageSize) {
        page.shelves.push_back({page.top, need_h, need_w});
        x = 0;
        y = page.top;
        page.top += need_h;
        return int(p);
      }
    }
    Page page;
    // Held by pointer, so the texture keeps its address when pages grows.
    page.texture = std::make_unique<UiTextureData>(kPageSize, kPageSize);
    // Transparent white, so filtering at glyph edges blends toward the text colour, not black.
    for (size_t i = 0; i < page.texture->rgba.size(); i += 4)
      page.texture->rgba[i] = page.texture->rgba[i + 1] = page.texture->rgba[i + 2] = 255;
    page.shelves.push_back({0, need_h, need_w});
    page.top = need_h;
    pages.push_back(std::move(page));
    x = 0;
    y = 0;
    return int(pages.size() - 1);
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::load_file(const std::string& path, std::string* error) {
  std::string why;
  auto lib = freetype_library(&why);
  if (!lib) {
    if (error) *error = "font \"" + path + "\": " + why;
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->impl_->library = lib;
  if (FT_New_Face(lib.get(), path.c_str(), 0, &font->impl_->face) != 0) {
    // Keeps ~Impl from freeing a face that was never opened.
    font->impl_->face = nullptr;
    if (error) *error = "font \"" + path + "\": FreeType cannot open it";
    return nullptr;
  }
  FT_Select_Charmap(font->impl_->face, FT_ENCODING_UNICODE);
  return font;
}

const char* Font::default_font_path() {
  const char* env = std::getenv("OFFROAD_FONT");
  // An empty variable counts as unset.
  return env && *env ? env : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

Font* Font::default_font() {
  // Runs once; a failed load is remembered as null and not tried again.
  static std::shared_ptr<Font> font = [] {
    std::string error;
    auto f = load_file(default_font_path(), &error);
    if (!f)
      log::error(error + "; text will not be drawn");
    else
      f->set_name("DejaVuSans");
    return f;
  }();
  return font.get();
}

const Glyph* Font::glyph(char32_t code_point, int pixel_size) {
  pixel_size = std::clamp(pixel_size, 1, kMaxPixelSize);
  // Size in the high 32 bits, code point in the low: 'A' (0x41) at 16 px gives 0x1000000041.
  const std::uint64_t key = (std::uint64_t(pixel_size) << 32) | std::uint64_t(code_point);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return &it->second;
  FT_Face face = impl_->face;
  if (!impl_->set_size(pixel_size) || FT_Load_Char(face, FT_ULong(code_point), FT_LOAD_RENDER) != 0) {
    log::once("font-glyph:" + name(), LogLevel::Warning,
              "font \"" + name() + "\": cannot rasterise U+" + std::to_string(std::uint32_t(code_point)));
    return nullptr;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  Glyph g;
  // FreeType advances are in 1/64 pixel: 640 gives 10.0.
  g.advance = float(slot->advance.x) / 64.0f;
  const int w = int(bm.width), h = int(bm.rows);
  // When there are no pixels or no room, page stays -1 but the glyph is still cached with its
  // advance, so the pen can move on.
  if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    int x = 0, y = 0;
    int p = impl_->allocate(w, h, x, y);
    if (p < 0) {
      log::once("font-atlas:" + name(), LogLevel::Warning,
                "font \"" + name() + "\": a glyph of " + std::to_string(pixel_size) + " px does not fit an atlas page");
    } else {
      UiTextureData& tex = *impl_->pages[size_t(p)].texture;
      for (int r = 0; r < h; ++r) {
        const unsigned char* src = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
        // FreeType rows run top-down; atlas rows bottom-up.
        std::uint8_t* dst = &tex.rgba[(std::size_t(y + h - 1 - r) * kPageSize + std::size_t(x)) * 4];
        // Writes alpha alone; the colour stays white from the page's creation.
        for (int c = 0; c < w; ++c) dst[c * 4 + 3] = src[c];
      }
      ++tex.version;
      g.page = p;
      g.texels = {float(x), float(y), float(w), float(h)};
      g.size = {float(w), float(h)};
      // bitmap_top is the height of the top edge above the baseline, so subtracting h gives the
      // bottom edge: top 10 and h 13 give -3.
      g.offset = {float(slot->bitmap_left), float(slot->bitmap_top - h)};
    }
  }
  return &impl_->glyphs.emplace(key, g).first->second;
}

FontMetrics Font::metrics(int pixel_size) {
  pixel_size = std::clamp(pixel_size, 1, kMaxPixelSize);
  FontMetrics m;
  if (!impl_->set_size(pixel_size)) return m;
  const FT_Size_Metrics& sm = impl_->face->size->metrics;
  m.ascender = float(sm.ascender) / 64.0f;
  m.descender = float(sm.descender) / 64.0f;
  m.line_height = float(sm.height) / 64.0f;
  return m;
}

float Font::kerning(char32_t left, char32_t right, int pixel_size) {
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return 0.0f;
  pixel_size = std::clamp(pixel_size, 1, kMaxPixelSize);
  // The default kerning mode scales to the face's current size, so the size must be set first.
  if (!impl_->set_size(pixel_size)) return 0.0f;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                     FT_KERNING_DEFAULT, &delta) != 0)
    return 0.0f;
  return float(delta.x) / 64.0f;
}

int Font::page_count() const { return int(impl_->pages.size()); }

const UiTextureData* Font::page(int index) const {
  if (index < 0 || index >= int(impl_->pages.size())) return nullptr;
  return impl_->pages[size_t(index)].texture.get();
}

void install_font_loader(Assets& assets, const std::string& directory) {
  assets.set_loader<Font>([directory](const std::string& name) -> std::shared_ptr<Font> {
    // Refuses an empty name, one containing ".." and one with a leading slash; a name such as
    // ui/Title passes and opens ui/Title.ttf under directory.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
      log::warning("font name \"" + name + "\" is not a plain asset name");
      return nullptr;
    }
    std::string error;
    auto f = Font::load_file(directory + "/" + name + ".ttf", &error);
    if (!f) log::warning(error);
    return f;
  });
}

}  // namespace engine
