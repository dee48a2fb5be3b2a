#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Assembles Direct3D 9 shader assembly text into shader byte code, for the
// tests of the GPU device's shader path and for shader archives written with
// CSLKWriter. Shader models: vs_2_0, vs_2_x, vs_3_0, ps_2_0, ps_2_x, ps_3_0.
//
// One instruction a line; "//" and ";" start a comment; case does not matter.
// The first line that is not empty is the version ("vs_3_0").
//
//   def c#, f, f, f, f        defi i#, n, n, n, n        defb b#, true|false
//   dcl_<usage>[n] v#[.mask]  vertex inputs, ps_3_0 inputs; vs_3_0 outputs o#
//                             (usages: position blendweight blendindices normal
//                             psize texcoord tangent binormal tessfactor
//                             positiont color fog depth sample)
//   dcl v#[.mask]  dcl t#[.mask]  dcl vPos.xy  dcl vFace   (no usage)
//   dcl_2d s#  dcl_cube s#  dcl_volume s#
//   dcl_centroid t0, dcl_texcoord0_centroid v0, dcl_pp t1: modifiers follow '_'
//   [(p0.swz) | (!p0.swz)] op[_cmp][_sat][_pp][_centroid] dst, src, ...
//
// Destinations: reg[.mask], o[aL + n] in vs_3_0. Sources: [-|1-|!]reg[rel]
// [_abs|_bias|_bx2|_x2|_dz|_dw][.swizzle], where rel is [a0.x + n], [aL + n]
// or c4[a0.x]; a swizzle shorter than four repeats its last letter.
// Registers: r# v# c# a0 t# s# i# b# p0 aL l# oPos oD# oT# oFog oPts o# oC#
// oDepth vPos vFace, each only within the model's register file.
//
// Encoding: version token, instruction tokens with their length in bits
// 24-27 and the predicate flag in bit 28, the destination token, the
// predicate token of a predicated instruction, the source tokens (each
// relative source followed by its address token), the end token 0x0000FFFF.
// The instruction modifiers are checked against the model: _sat in pixel
// shaders and vs_3_0, _pp and _centroid in pixel shaders, the result shifts
// (_x2, _d2, ...) nowhere, since models 2.0 and up have none; the source
// modifiers are written as given. Scalar sources (rcp, rsq, exp, log, expp,
// logp, pow, sincos) need a one-letter swizzle.
namespace testsupport {

// The tokens of the shader; empty with `*error` set to "line N: what" when
// the text cannot be assembled.
std::vector<std::uint32_t> AssembleShader(std::string_view text, std::string* error = nullptr);

// The same tokens as little-endian bytes, as the device's Create*Shader and
// a shader archive take them.
std::vector<std::uint8_t> AssembleShaderBytes(std::string_view text, std::string* error = nullptr);

}  // namespace testsupport
