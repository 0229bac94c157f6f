// Textured, coloured UI quads. The UI module sets _MatrixVP (an orthographic pixel projection
// for overlay canvases) and _ObjectToWorld per draw. Text draws with the _UI_TEXT keyword, whose
// glyph atlas holds coverage in the red channel.
@shader UI
@queue Overlay
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@keywords _ _UI_TEXT

@pass Forward
@blend SrcAlpha OneMinusSrcAlpha One OneMinusSrcAlpha
@depth_test off
@depth_write off
@cull off
@common
#include "include/Core.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 t = texture(_MainTex, v_UV.xy);
#ifdef _UI_TEXT
  t = vec4(1.0, 1.0, 1.0, t.r);
#endif
  out_Color = _Color * v_Color * t;
}
