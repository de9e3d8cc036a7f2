#!/bin/sh
# gl_error_scene.sh <Windows directory>: writes a scene there that loads but
# whose one texture, 300 x 200 and without mipmaps, a GL that takes only
# power-of-two sizes refuses on upload. Run the program under test with
#   MESA_GL_VERSION_OVERRIDE=1.5
#   MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two
# and the upload ends in "OpenGL error code 1281 : numeric argument out of range.".
set -eu
DATA="$1/###morva!_data###"
mkdir -p "$DATA"
convert -size 300x200 xc:'#c08040' BMP3:"$DATA/wide.bmp"
printf '1\n###morva!_data###/wide.bmp\n' >"$DATA/textures.txt"
printf 'wide\n{\ntexture: 0, linear, linear, repeat, repeat, modulate, <1, 1, 1, 1>\n}\n' >"$DATA/shaders.txt"
printf '###morva!_data###/textures.txt\n###morva!_data###/shaders.txt\n' >"$DATA/caustics.kvd"
