pathlib.Path("/tmp/lumq-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/lumq_media_dcr.tar.gz")
tar.extractall(f"/tmp/lumq-media-dcr")
tar.close()
sys.path.append(f"/tmp/lumq-media-dcr")

import lumq_media_dcr as lumq
