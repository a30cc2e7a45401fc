# Channel statistics of a PNG, computed independently with Pillow and numpy:
# one line per channel (red, green, blue, alpha, luminance): min max mean
# median std, then the 256 bin counts. The median is the first value at
# which the running count passes half the pixels; std is the population one.
import sys

import numpy as np
from PIL import Image

rgba = np.asarray(Image.open(sys.argv[1]).convert("RGBA"), dtype=np.int64).reshape(-1, 4)
r, g, b = rgba[:, 0], rgba[:, 1], rgba[:, 2]
luminance = (299 * r + 587 * g + 114 * b + 500) // 1000
for channel in (r, g, b, rgba[:, 3], luminance):
    bins = np.bincount(channel, minlength=256)
    median = int(np.argmax(np.cumsum(bins) > channel.size / 2))
    print(int(channel.min()), int(channel.max()), "%.6f" % channel.mean(), median, "%.6f" % channel.std(),
          " ".join(str(int(n)) for n in bins))
