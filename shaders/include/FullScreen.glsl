// The full-screen triangle of blits and screen passes: draw 3 vertices with no vertex input.
// v_BlitUV is (0,0) at the bottom-left, transformed by _BlitScaleBias (scale.xy, bias.zw).

#include "include/Color.glsl"

uniform vec4 _BlitScaleBias;

#ifdef SHADER_STAGE_VERTEX
out vec2 v_BlitUV;
void fullscreen_vertex() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_BlitUV = p * _BlitScaleBias.xy + _BlitScaleBias.zw;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#else
in vec2 v_BlitUV;
#endif
