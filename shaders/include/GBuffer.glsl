// The G-buffer layout of our "GBuffer" passes, read by screen-space effects:
//   attachment 0 "_GBuffer0" (sRGB RGBA8):  albedo.rgb, occlusion
//   attachment 1 "_GBuffer1" (RGBA8):       specular colour (F0).rgb, smoothness
//   attachment 2 "_GBuffer2" (RGBA8 SNorm): world-space normal.xyz, smoothness
// The "DepthNormals" pass writes the attachment-2 layout into its only target.

#ifdef SHADER_STAGE_FRAGMENT
void write_gbuffer(out vec4 g0, out vec4 g1, out vec4 g2, vec3 albedo, float occlusion, vec3 specular,
                   float smoothness, vec3 normal_ws) {
  g0 = vec4(albedo, occlusion);
  g1 = vec4(specular, smoothness);
  g2 = vec4(normalize(normal_ws), smoothness);
}
#endif
