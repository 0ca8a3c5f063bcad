//! The benchmark's entry into tiny-skia: fills and strokes of paths given as
//! verb and coordinate arrays, and rectangle fills, drawn into caller-owned
//! premultiplied RGBA pixels.
use std::slice;
use tiny_skia::{
    BlendMode, Color, FillRule, LineCap, LineJoin, Paint, PathBuilder, PixmapMut, Rect, Stroke,
    Transform,
};

/// Path verbs and the coordinates each takes.
const VERB_MOVE: u8 = 0; // x, y
const VERB_LINE: u8 = 1; // x, y
const VERB_CUBIC: u8 = 2; // x1, y1, x2, y2, x, y
const VERB_CLOSE: u8 = 3;
const VERB_CIRCLE: u8 = 4; // cx, cy, r

pub const FLAG_EVEN_ODD: u32 = 1;
pub const FLAG_ANTI_ALIAS: u32 = 2;

fn paint_for(argb: u32, flags: u32) -> Paint<'static> {
    let mut paint = Paint::default();
    paint.set_color_rgba8((argb >> 16) as u8, (argb >> 8) as u8, argb as u8, (argb >> 24) as u8);
    paint.anti_alias = flags & FLAG_ANTI_ALIAS != 0;
    paint
}

/// Fills the path (stroke_width <= 0) or strokes it with round caps and bevel
/// joins. Returns 0 when drawn, -1 for unusable arguments, 1 when tiny-skia
/// found nothing to draw.
///
/// # Safety
/// `data` holds width * height * 4 bytes; `verbs` and `coords` hold the counts given.
#[no_mangle]
pub unsafe extern "C" fn qts_draw_path(
    data: *mut u8,
    width: u32,
    height: u32,
    verbs: *const u8,
    verb_count: usize,
    coords: *const f32,
    coord_count: usize,
    argb: u32,
    flags: u32,
    stroke_width: f32,
) -> i32 {
    if data.is_null() || verbs.is_null() || coords.is_null() {
        return -1;
    }
    let bytes = slice::from_raw_parts_mut(data, width as usize * height as usize * 4);
    let mut pixmap = match PixmapMut::from_bytes(bytes, width, height) {
        Some(p) => p,
        None => return -1,
    };
    let verbs = slice::from_raw_parts(verbs, verb_count);
    let coords = slice::from_raw_parts(coords, coord_count);
    let mut pb = PathBuilder::new();
    let mut at = 0usize;
    for &verb in verbs {
        let need = match verb {
            VERB_MOVE | VERB_LINE => 2,
            VERB_CUBIC => 6,
            VERB_CIRCLE => 3,
            _ => 0,
        };
        if at + need > coords.len() {
            return -1;
        }
        let c = &coords[at..at + need];
        match verb {
            VERB_MOVE => pb.move_to(c[0], c[1]),
            VERB_LINE => pb.line_to(c[0], c[1]),
            VERB_CUBIC => pb.cubic_to(c[0], c[1], c[2], c[3], c[4], c[5]),
            VERB_CLOSE => pb.close(),
            VERB_CIRCLE => pb.push_circle(c[0], c[1], c[2]),
            _ => return -1,
        }
        at += need;
    }
    let path = match pb.finish() {
        Some(p) => p,
        None => return 1,
    };
    let paint = paint_for(argb, flags);
    let drawn = if stroke_width > 0.0 {
        let stroke = Stroke {
            width: stroke_width,
            line_cap: LineCap::Round,
            line_join: LineJoin::Bevel,
            ..Stroke::default()
        };
        pixmap.stroke_path(&path, &paint, &stroke, Transform::identity(), None)
    } else {
        let rule = if flags & FLAG_EVEN_ODD != 0 { FillRule::EvenOdd } else { FillRule::Winding };
        pixmap.fill_path(&path, &paint, rule, Transform::identity(), None)
    };
    if drawn.is_some() {
        0
    } else {
        1
    }
}

/// Stores the colour into the rectangle (x, y, w, h) without blending.
///
/// # Safety
/// `data` holds width * height * 4 bytes.
#[no_mangle]
pub unsafe extern "C" fn qts_copy_rect(
    data: *mut u8,
    width: u32,
    height: u32,
    x: f32,
    y: f32,
    w: f32,
    h: f32,
    argb: u32,
) -> i32 {
    if data.is_null() {
        return -1;
    }
    let bytes = slice::from_raw_parts_mut(data, width as usize * height as usize * 4);
    let mut pixmap = match PixmapMut::from_bytes(bytes, width, height) {
        Some(p) => p,
        None => return -1,
    };
    let rect = match Rect::from_xywh(x, y, w, h) {
        Some(r) => r,
        None => return 1,
    };
    let mut paint = paint_for(argb, 0);
    paint.blend_mode = BlendMode::Source;
    match pixmap.fill_rect(rect, &paint, Transform::identity(), None) {
        Some(()) => 0,
        None => 1,
    }
}

/// Every pixel becomes the colour.
///
/// # Safety
/// `data` holds width * height * 4 bytes.
#[no_mangle]
pub unsafe extern "C" fn qts_clear(data: *mut u8, width: u32, height: u32, argb: u32) -> i32 {
    if data.is_null() {
        return -1;
    }
    let bytes = slice::from_raw_parts_mut(data, width as usize * height as usize * 4);
    match PixmapMut::from_bytes(bytes, width, height) {
        Some(mut p) => {
            p.fill(Color::from_rgba8((argb >> 16) as u8, (argb >> 8) as u8, argb as u8, (argb >> 24) as u8));
            0
        }
        None => -1,
    }
}
