from .ingest import *
from .db import *
from .error import *
from .activation import *
from .score_users import *
from .insights import *
from .ingest import *
from .relevant_users import *
from .overlap import *
from .retarget import *
from .model_quality import *
from .logger import *
from .config import *
from . import insights_pandas, timing, data_lab
