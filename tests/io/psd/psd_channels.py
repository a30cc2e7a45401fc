#!/usr/bin/python3
"""Prints what psd_tools decodes of a PSD or PSB file's colour samples, one
line each, so two files can be compared sample for sample:
icc|<sha1 of the ICC profile resource, or "none">
layer|<index from the bottom>|<name>|<channel id>|<sha1 of the decoded samples>
merged|<channel index>|<sha1 of the decoded samples>
Only colour channels (ids 0 and up) and the merged image's colour planes are
listed; masks and transparency are left out."""
import hashlib
import sys

from psd_tools import PSDImage
from psd_tools.constants import Resource

COLOUR_PLANES = {0: 1, 1: 1, 2: 1, 3: 3, 4: 4, 7: 1, 8: 1, 9: 3}


def digest(data):
    return hashlib.sha1(bytes(data)).hexdigest()


def main():
    psd = PSDImage.open(sys.argv[1])
    record = psd._record
    header = record.header
    icc = psd.image_resources.get_data(Resource.ICC_PROFILE)
    print("icc|%s" % (digest(icc) if icc else "none"))
    info = record.layer_and_mask_information.layer_info
    if info is not None and info.layer_records is not None:
        for index, (layer, channels) in enumerate(zip(info.layer_records, info.channel_image_data)):
            width, height = layer.right - layer.left, layer.bottom - layer.top
            for channel, data in zip(layer.channel_info, channels):
                if channel.id < 0 or width <= 0 or height <= 0:
                    continue
                samples = data.get_data(width, height, header.depth, header.version)
                print("layer|%d|%s|%d|%s" % (index, layer.name, channel.id, digest(samples)))
    planes = record.image_data.get_data(header, split=True)
    for index, plane in enumerate(planes[:COLOUR_PLANES.get(int(header.color_mode), 3)]):
        print("merged|%d|%s" % (index, digest(plane)))


if __name__ == "__main__":
    main()
